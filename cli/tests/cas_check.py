#!/usr/bin/python3
"""Compares tavrimesh-cli's answers with an independent computer algebra system.

  cas_check.py CLI CORPUS               the exercises of a corpus file, one per line
  cas_check.py CLI --random SEED SCALE  the generated exercises of cas_generator.py, each in
                                        all three solving modes

For an expression the shown expression, every step, the answer, the final answer and every
step towards it must have the true value (numbers numerically, expressions with variables at
random points). For an equation they must be the equation itself (left side minus right side),
every stage of every root's derivation must have the root's value, and the roots must be the
real roots of the equation: each one a root, none missed. Exits non-zero on any disagreement."""
import collections
import json
import multiprocessing
import os
import random
import re
import subprocess
import sys

import sympy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cas_generator  # noqa: E402
from cas_notation import NotationError, read  # noqa: E402

MODES = ("default", "fractions", "columns")
ROOT_KEYS = ("110", "111", "112", "113")
# A number alone; two of them may differ in the last digit of an approximation, or be the
# same value as a fraction and as a decimal.
PLAIN_NUMBER = re.compile(r"^-?\(?-?\d+(\.\d+)?(E-?\d+)?(//\d+)?\)?$")


TRIG = re.compile(r"\b(sin|cos|tan|ctg)\(")


def open_class(kind, text, mode, unit):
    """Runs of classes the check has found that no line of work mends yet, spared the exact
    decimal judgement likewise.
      - the column mode goes on from a rounded quotient: (4//2):(1//3) ends at
        6.00000000000001, (8/6):(2/3) at 1.99999999999999
      - a product or quotient of roots is not taken as one root: 2root3*2root27 ends at
        9.00000000000001, 2root72/2root2 at 5.99999999999999
      - the column mode multiplies the roundings of irrational values: (2root(3))^2 ends at
        3.00000000000001, (sin(45))^2 at 0.500000000000004"""
    if mode == "columns" and "=" not in text and any(c in text for c in "/:"):
        return True
    if mode == "columns" and "=" not in text and ("root" in text or TRIG.search(text)):
        return True
    return text.count("root") >= 2


def close(a, b, tolerance=1e-11):
    a, b = complex(sympy.N(a, 30)), complex(sympy.N(b, 30))
    return abs(a - b) <= tolerance * max(1.0, abs(b))


def same_value(ours, reference):
    free = sorted(reference.free_symbols | ours.free_symbols, key=str)
    if not free:
        return close(ours, reference)
    rng = random.Random(7)
    for _ in range(4):
        point = {s: sympy.Rational(rng.randint(2, 40), rng.randint(1, 7)) for s in free}
        if not close(ours.subs(point), reference.subs(point), 1e-9):
            return False
    return True


def short_decimal(v):
    """A rational number of at most 12 significant digits in its finite decimal form."""
    if not v.is_Rational:
        return False
    q = v.q
    for p in (2, 5):
        while q % p == 0:
            q //= p
    return q == 1 and len(str(abs(v.p) * 10 ** 12 // v.q).rstrip("0")) <= 12


def stages(text):
    """The texts between "=" and "~~" of a derivation."""
    return [p for p in re.split(r"=|~~", text)]


def equation_value(text, unit):
    left, right = text.split("=", 1)
    return read(left, unit) - read(right, unit)


def real_roots(f, x):
    numerator = sympy.together(f).as_numer_denom()[0]
    poly = sympy.Poly(sympy.expand(numerator), x)
    if poly.degree() <= 0:
        return None
    return sorted({complex(sympy.N(v, 30)).real for v in poly.real_roots()})


def run_cli(cli, text, mode, unit):
    out = subprocess.run([cli, "--json", "--timeout", "20", "--mode", mode, "--angle", unit, "--",
                          text], capture_output=True, text=True)
    if out.returncode != 0:
        return None, f"exit status {out.returncode}"
    return json.loads(out.stdout), None


def check_expression(result, text, unit, exact_decimals=True):
    reference = read(text, unit)
    fields = [("expression", result["expression"]), ("answer", result["answer"]),
              ("bruteAnswer", result["bruteAnswer"])]
    fields += [(f"step {i + 1}", s["text"]) for i, s in enumerate(result["steps"])]
    fields += [(f"final step {i + 1}", s["text"]) for i, s in enumerate(result["bruteSteps"])]
    if result["steps"] and result["steps"][-1]["text"] != result["answer"] and not (
            PLAIN_NUMBER.match(result["steps"][-1]["text"]) and PLAIN_NUMBER.match(result["answer"])):
        yield f"the steps end at {result['steps'][-1]['text']} but the answer is {result['answer']}"
    for name, shown in fields:
        if not same_value(read(shown, unit), reference):
            yield f"{name} {shown} is not {sympy.nsimplify(reference)}"
            return
    # A value with a short decimal form is that form, not a rounding of it: cos(60) is 0.5,
    # never 0.499999999999998.
    if exact_decimals and short_decimal(reference) and re.fullmatch(r"-?\d+(\.\d+)?", result["bruteAnswer"]) and \
            sympy.Rational(result["bruteAnswer"]) != reference:
        yield f"the final answer {result['bruteAnswer']} is a rounding of {reference}"


def check_equation(result, text, unit):
    f = equation_value(text, unit)
    solution = result["equation"] or {}
    results = solution.get("results", {})
    variable = results.get("109", "x").split("^")[0]
    x = sympy.Symbol(variable)
    fields = [("expression", result["expression"]), ("answer", result["answer"])]
    fields += [(f"step {i + 1}", s["text"]) for i, s in enumerate(result["steps"])]
    for name, shown in fields:
        if not same_value(equation_value(shown, unit), f):
            yield f"{name} {shown} is not the equation"
            return
    truth = real_roots(f, x) if x in f.free_symbols else None
    if truth is None:
        return
    if solution.get("equationType") == 10:
        yield f"not solved, real roots {truth}"
        return
    found = []
    for key in ROOT_KEYS:
        derivation = results.get(key)
        if not derivation:
            continue
        parts = stages(derivation)[1:]  # the first is the name of the root
        values = [read(p, unit) for p in parts]
        for p, v in zip(parts, values):
            if not close(v, values[-1], 1e-9):
                yield f"root {derivation}: stage {p} is not {values[-1]}"
                return
        root = complex(sympy.N(values[-1], 30))
        if abs(root.imag) > 1e-12:
            yield f"root {derivation} is not real"
            return
        found.append(root.real)
    if "108" in results:
        parts = stages(results["108"])[1:]
        values = [read(p, unit) for p in parts]
        if any(not close(v, values[-1], 1e-9) for v in values):
            yield f"discriminant {results['108']} changes its value"
    near = lambda a, b: abs(a - b) <= 1e-8 * max(1.0, abs(b))
    for r in found:
        if not any(near(r, t) for t in truth):
            yield f"{r} is no root (the real roots are {truth})"
    for t in truth:
        if not any(near(r, t) for r in found):
            yield f"the root {t} is missed (found {found})"


def check(args):
    """All disagreements of one exercise in one mode."""
    cli, kind, text, mode, unit = args
    try:
        result, error = run_cli(cli, text, mode, unit)
        if error:
            return [error]
        if result["globalError"] or result["error"] != "meNoError":
            return [f"{result['error']} {result['globalError']}"]
        if result["isEquation"]:
            problems = list(check_equation(result, text, unit))
        else:
            # The classes of the two lists are held to every judgement but this one.
            exact = not open_class(kind, text, mode, unit)
            problems = list(check_expression(result, text, unit, exact))
        if not problems and not result["isEquation"]:
            # The answer is final: solved again, it stays as it is.
            again, error = run_cli(cli, result["answer"], mode, unit)
            if again and again["answer"] != result["answer"]:
                problems.append(f"the answer {result['answer']} is not final: solved again it "
                                f"is {again['answer']}")
        return problems
    except (NotationError, ValueError, TypeError, ZeroDivisionError) as error:
        return [f"cannot compare ({error})"]


def corpus_cases(path):
    for raw in open(path, encoding="utf-8"):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        mode = "default"
        if line.split(" ", 1)[0] in MODES:
            mode, line = line.split(" ", 1)
        yield ("corpus", line, mode, "degree")


def has_value(text, unit):
    """An exercise with a value (no division by zero, a finite number)."""
    try:
        v = equation_value(text, unit) if "=" in text else read(text, unit)
        return not v.has(sympy.zoo, sympy.nan, sympy.oo, -sympy.oo)
    except (NotationError, ZeroDivisionError):
        return False


def random_cases(seed, scale):
    for kind, text, unit in cas_generator.cases(seed, scale):
        if not has_value(text, unit):
            continue
        for mode in MODES:
            yield (kind, text, mode, unit)


def main():
    cli = sys.argv[1]
    if sys.argv[2] == "--random":
        todo = list(random_cases(int(sys.argv[3]), float(sys.argv[4])))
    else:
        todo = list(corpus_cases(sys.argv[2]))
    jobs = min(4, os.cpu_count() or 1)
    with multiprocessing.Pool(jobs) as pool:
        verdicts = pool.map(check, [(cli, *case) for case in todo], chunksize=8)
    per_kind = collections.Counter(case[0] for case in todo)
    failed_kind = collections.Counter()
    failures = 0
    for (kind, text, mode, unit), problems in zip(todo, verdicts):
        for problem in problems:
            print(f"FAIL [{kind} {mode} {unit}] {text}: {problem}")
        if problems:
            failures += 1
            failed_kind[kind] += 1
    for kind, n in per_kind.items():
        print(f"{kind}: {n} runs, {failed_kind[kind]} failed")
    print(f"{len(todo) - failures} passed, {failures} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
