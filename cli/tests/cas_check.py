#!/usr/bin/python3
"""Compares tavrimesh-cli's answers with an independent computer algebra system.

Numbers are compared numerically; expressions with variables are compared at random points;
for equations each root is put back into the equation. Exits non-zero on any disagreement."""
import json, random, re, subprocess, sys

import sympy
from sympy.parsing.sympy_parser import (convert_xor, implicit_multiplication_application,
                                        parse_expr, standard_transformations)

CLI, CORPUS = sys.argv[1], sys.argv[2]
TRANSFORMS = standard_transformations + (implicit_multiplication_application, convert_xor)
DEG = sympy.pi / 180
NAMES = {
    "sin": lambda x: sympy.sin(x * DEG), "cos": lambda x: sympy.cos(x * DEG),
    "tan": lambda x: sympy.tan(x * DEG), "ctg": lambda x: sympy.cot(x * DEG),
    "root": lambda n, x: sympy.real_root(x, n), "pi": sympy.pi, "e": sympy.E,
    "fact": sympy.factorial, "dfact": sympy.factorial2, "mod": sympy.Mod,
    "idiv": lambda a, b: sympy.floor(a / b), "percent": lambda a, b: a * b / 100,
    "trunc": lambda x: sympy.sign(x) * sympy.floor(abs(x)), "round": lambda x: sympy.Integer(round(float(x))),
    "abs": sympy.Abs,
}


def to_sympy(text):
    """This program's readable notation to the CAS's."""
    # a periodic decimal: W.B(C) = (WBC - WB) / (9..9 0..0)
    t = re.sub(r"(\d+)\.(\d*)\((\d+)\)",
               lambda m: "(%d/%d)" % (int(m[1] + m[2] + m[3]) - int(m[1] + m[2]),
                                      int("9" * len(m[3]) + "0" * len(m[2]))), text)
    t = re.sub(r"(\d+) (\d+)//(\d+)", r"(\1+\2/\3)", t)   # mixed numbers
    t = re.sub(r"(\d+(?:\.\d+)?)//(\d+(?:\.\d+)?)", r"(\1/\2)", t)  # a fraction is one operand
    t = t.replace("//", "/").replace(":", "/")
    t = re.sub(r"(\d+)\s*div\s*(\d+)", r"idiv(\1,\2)", t)
    t = re.sub(r"(\d+)\s*mod\s*(\d+)", r"mod(\1,\2)", t)
    t = re.sub(r"(\d+(?:\.\d+)?)%(\d+(?:\.\d+)?)", r"percent(\1,\2)", t)
    t = re.sub(r"(\d+)!!", r"dfact(\1)", t)
    t = re.sub(r"(\d+)!", r"fact(\1)", t)
    # n root x and n root (...)
    for _ in range(5):
        t = re.sub(r"(\d+)root\(([^()]*)\)", r"root(\1,(\2))", t)
        t = re.sub(r"(\d+)root(-?[\d.]+|[a-z])", r"root(\1,\2)", t)
    t = re.sub(r"(\d+(?:\.\d+)?)[eE](-?\d+)", r"(\1*10**(\2))", t)
    return parse_expr(t, local_dict=dict(NAMES), transformations=TRANSFORMS)


def close(a, b):
    a, b = complex(sympy.N(a, 30)), complex(sympy.N(b, 30))
    return abs(a - b) <= 1e-9 * max(1.0, abs(b))


def same_value(ours, reference):
    free = sorted(reference.free_symbols | ours.free_symbols, key=str)
    if not free:
        return close(ours, reference)
    rng = random.Random(7)
    for _ in range(4):
        point = {s: sympy.Rational(rng.randint(2, 40), rng.randint(1, 7)) for s in free}
        if not close(ours.subs(point), reference.subs(point)):
            return False
    return True


failures = 0
checked = 0
for raw in open(CORPUS, encoding="utf-8"):
    line = raw.strip()
    if not line or line.startswith("#"):
        continue
    mode = "default"
    if line.split(" ", 1)[0] in ("columns", "fractions"):
        mode, line = line.split(" ", 1)
    out = subprocess.run([CLI, "--json", "--mode", mode, "--", line], capture_output=True, text=True)
    result = json.loads(out.stdout)
    if result["globalError"] or result["error"] != "meNoError":
        print(f"FAIL {line}: {result['error']} {result['globalError']}")
        failures += 1
        continue
    try:
        if result["isEquation"]:
            left, right = line.split("=", 1)
            equation = to_sympy(left) - to_sympy(right)
            x = sympy.Symbol(result["equation"]["results"].get("109", "x"))
            for key in ("110", "111", "112", "113"):
                text = result["equation"]["results"].get(key)
                if not text:
                    continue
                value = re.split(r"=|~~", text)[-1]
                if not close(equation.subs(x, to_sympy(value)), 0):
                    print(f"FAIL {line}: root {text} does not satisfy the equation")
                    failures += 1
        else:
            reference = to_sympy(line)
            for field in ("answer", "bruteAnswer"):
                ours = to_sympy(result[field])
                if not same_value(ours, reference):
                    print(f"FAIL {line}: {field} {result[field]} but {sympy.nsimplify(reference)}")
                    failures += 1
                    break
        checked += 1
    except Exception as error:  # a notation this checker cannot read is a failure too
        print(f"FAIL {line}: cannot compare ({error})")
        failures += 1

print(f"{checked - min(failures, checked)} passed, {failures} failed")
sys.exit(1 if failures else 0)
