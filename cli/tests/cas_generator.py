"""A seeded generator of school exercises for the differential check: expressions of numbers
(whole, decimal, fractions a//b, mixed numbers, divisions by numbers, brackets, powers, roots,
percentages, table angles in all three angle units) and linear and quadratic equations (whole,
fractional and decimal coefficients, both sides, brackets, letters other than x, D>0, D=0,
D<0, even powers). Each case is (kind, text, angle unit); the same seed gives the same cases."""
import random
from fractions import Fraction

LETTERS = "xxxxyzatn"


def _whole(r, lo=1, hi=12):
    return str(r.randint(lo, hi))


def _decimal(r):
    return f"{r.randint(0, 12)}.{r.choice('123456789')}"


def _fraction(r):
    b = r.randint(2, 9)
    return f"{r.randint(1, 2 * b)}//{b}"


def _mixed(r):
    b = r.randint(2, 9)
    return f"{r.randint(1, 5)} {r.randint(1, b - 1)}//{b}"


def _number(r, kinds):
    kind = r.choice(kinds)
    return {"whole": _whole, "decimal": _decimal, "fraction": _fraction, "mixed": _mixed}[kind](r)


def _combine(r, a, b, ops):
    op = r.choice(ops)
    # Brackets around each compound operand; a product in a sum goes without them at times,
    # and a fraction or mixed number always stands in brackets next to another operator.
    def wrap(t):
        if any(c in t for c in "+-*/:^% ") and not (op in "+-" and "+" not in t and "-" not in t[1:]
                                                   and " " not in t and "//" not in t
                                                   and r.random() < 0.5):
            return f"({t})"
        return t
    return f"{wrap(a)}{op}{wrap(b)}"


def _arithmetic(r, kinds, depth, ops="+-*:/"):
    if depth == 0 or r.random() < 0.25:
        n = _number(r, kinds)
        if r.random() < 0.1:
            n = f"(-{n})"
        elif r.random() < 0.1 and n.isdigit():
            n = f"{n}^{r.randint(2, 3)}"
        return n
    return _combine(r, _arithmetic(r, kinds, depth - 1, ops), _arithmetic(r, kinds, depth - 1, ops),
                    ops)


def integers(r):
    return _arithmetic(r, ["whole"], r.randint(1, 3))


def decimals(r):
    # Two levels: a product of more decimals leaves the exact digits and stays a product.
    return _arithmetic(r, ["whole", "decimal", "decimal"], r.randint(1, 2), "+-*")


def fractions(r):
    return _arithmetic(r, ["whole", "fraction", "fraction", "mixed", "decimal"], r.randint(1, 3))


def percents(r):
    p = lambda: f"{r.choice([5, 10, 20, 25, 30, 40, 50, 75])}%{r.choice([20, 40, 50, 80, 90, 120, 200])}"
    n = lambda: _whole(r, 1, 100)
    return r.choice([
        lambda: f"({p()})+({p()})", lambda: f"{n()}+({p()})", lambda: f"{n()}-({p()})",
        lambda: f"({n()}+{n()})%{n()}", lambda: p(), lambda: f"{_whole(r, 2, 5)}*({p()})",
        lambda: f"({p()})*{_whole(r, 2, 5)}", lambda: f"({p()})/{_whole(r, 2, 5)}",
        lambda: f"{n()}%({p()})",
    ])()


def roots(r):
    k = r.randint(1, 12)
    square = lambda: f"2root({k * k})"
    cube = lambda: f"3root({r.randint(1, 5) ** 3})"
    plain = lambda: f"2root({r.choice([2, 3, 5, 6, 7, 8, 12, 18, 27, 50])})"
    return r.choice([
        lambda: f"{square()}+{cube()}", lambda: f"{square()}*{_whole(r)}",
        lambda: f"{plain()}*{plain()}", lambda: f"({plain()})^2", lambda: f"{plain()}+{plain()}",
        lambda: f"2root({_fraction(r)})", lambda: f"{_whole(r)}^2-{square()}",
        lambda: f"({_fraction(r)})^2", lambda: f"{_decimal(r)}^2", lambda: f"3root(-{r.randint(1, 5) ** 3})",
        lambda: f"2root({_whole(r, 1, 9)}^2+{_whole(r, 1, 9)}^2)",
    ])()


ANGLES = {
    "degree": ["0", "30", "45", "60", "90", "120", "135", "150", "180", "210", "240", "270",
               "300", "330", "360", "(-30)", "(-45)"],
    "radian": ["pi/6", "pi/4", "pi/3", "pi/2", "2*pi/3", "3*pi/4", "5*pi/6", "pi", "(1//3)*pi",
               "1.5*pi", "(-pi/4)", "pi/6+pi/6"],
    "grad": ["50", "100", "100//3", "200//3", "150", "200", "300", "(-50)"],
}


# Where the tangent and the cotangent have no value.
NO_TANGENT = {"degree": {"90", "270"}, "radian": {"pi/2", "1.5*pi"}, "grad": {"100", "300"}}
NO_COTANGENT = {"degree": {"0", "180", "360"}, "radian": {"pi"}, "grad": {"200"}}


def trig(r, unit):
    def f():
        name = r.choice(["sin", "cos", "sin", "cos", "tan", "ctg"])
        undefined = {"tan": NO_TANGENT, "ctg": NO_COTANGENT}.get(name, {}).get(unit, set())
        return f"{name}({r.choice([a for a in ANGLES[unit] if a not in undefined])})"
    return r.choice([
        lambda: f(), lambda: f"{f()}+{f()}", lambda: f"{_whole(r, 2, 4)}*{f()}",
        lambda: f"{f()}*{f()}", lambda: f"{f()}-{_fraction(r)}", lambda: f"({f()})^2",
    ])()


def _coefficient(r):
    kind = r.choice(["whole", "whole", "fraction", "decimal", "negative"])
    if kind == "negative":
        return "-" + _whole(r, 1, 9)
    return _number(r, [kind])


def _term(coefficient, letter):
    return f"{coefficient}*{letter}" if r_is_plain(coefficient) else f"({coefficient}){letter}"


def r_is_plain(t):
    return "//" not in t and " " not in t


def linear(r):
    x = r.choice(LETTERS)
    p, q = r.sample([2, 3, 4, 5, 6], 2)
    c = _whole(r, 1, 20)
    a, b = _coefficient(r), _coefficient(r)
    forms = [
        lambda: f"{x}/{p}+{x}/{q}={c}", lambda: f"2{x}/{q}={c}", lambda: f"{x}/{p}={x}/{q}+1",
        lambda: f"1//{p}{x}+1//{q}{x}={c}", lambda: f"2{x}+1//{q}=0",
        lambda: f"{_whole(r)}{x}+{_decimal(r)}=0",
        lambda: f"(2{x}+1)/{q}-({x}-1)/{p}={c}", lambda: f"({x}+{_whole(r)})/{p}={c}",
        lambda: f"{_whole(r)}*({x}-{_whole(r)})={_whole(r, 1, 3)}*{x}+{_whole(r)}",
        lambda: f"{_term(a, x)}{_signed(b)}={c}", lambda: f"{_term(a, x)}={_term(b, x)}+{c}",
        lambda: f"{_decimal(r)}*{x}-{_decimal(r)}={_whole(r)}",
        lambda: f"{_fraction(r)}*({x}+{_whole(r)})={_whole(r)}",
    ]
    return r.choice(forms)()


def _signed(v):
    return f"+{v}" if not str(v).startswith("-") else str(v)


def _rational_text(v, r):
    v = Fraction(v)
    if v.denominator == 1:
        return str(v.numerator)
    if v.denominator in (2, 4, 5) and r.random() < 0.5:
        return str(float(v))
    return f"({v.numerator}//{v.denominator})"


def quadratic(r):
    x = r.choice(LETTERS)
    shape = r.choice(["two", "two", "one", "none"])
    if shape == "none":
        p = r.randint(-4, 4)
        q = Fraction(p * p, 4) + r.randint(1, 9)
        b, c = Fraction(p), q
    else:
        r1 = Fraction(r.randint(-6, 6), r.choice([1, 1, 2]))
        r2 = r1 if shape == "one" else Fraction(r.randint(-6, 6), r.choice([1, 1, 2]))
        b, c = -(r1 + r2), r1 * r2
    k = r.choice([1, 1, 2, 3, 4, "-1", "0.5"])
    if k == "-1":
        b, c = -b, -c
        lead = "-"
    elif k == "0.5":
        b, c = b / 2, c / 2
        lead = "0.5"
    else:
        b, c = b / k, c / k
        lead = "" if k == 1 else None
    def poly():
        head = f"{x}^2/{k}" if lead is None else f"{lead}{x}^2"
        if r.random() < 0.2 and lead is None:
            head = f"({x}^2)/{k}"
        out = head
        if b != 0:
            out += _signed(_rational_text(b, r)) + f"*{x}" if b != 1 else f"+{x}"
        if c != 0:
            out += _signed(_rational_text(c, r))
        return out + "=0"
    m, n = r.randint(1, 5), r.randint(1, 6)
    forms = [poly, poly, poly,
             lambda: f"({x}+{m})^2/2={2 * n * n}", lambda: f"({x}-{m})^2={n * n}",
             lambda: f"{x}^2={r.choice([-9, -4, 4, 9, 2, 0])}", lambda: f"{x}^2+{n}={2 * n}{x}",
             lambda: f"{x}({x}-{n})={m}"]
    return r.choice(forms)()


def even_power(r):
    x = r.choice(LETTERS)
    n = r.choice([3, 4, 4, 6])
    v = r.randint(1, 3) ** n
    return r.choice([
        lambda: f"{x}^{n}={v}", lambda: f"{x}^{n}=-{v}", lambda: f"{x}^{n}+{v}=0",
        lambda: f"2{x}^{n}={2 * v}", lambda: f"{x}^{n}/2=-{v}",
    ])()


def mixed(r):
    """Numbers of every sort with percentages, roots and table angles in one exercise."""
    atoms = [lambda: _number(r, ["whole", "decimal", "fraction", "mixed"]),
             lambda: f"({percents(r)})", lambda: roots(r), lambda: f"{r.choice(['sin', 'cos'])}"
             f"({r.choice(ANGLES['degree'])})", lambda: f"{_whole(r)}/{_whole(r, 2, 9)}"]
    out = r.choice(atoms)()
    for _ in range(r.randint(1, 3)):
        out = _combine(r, out, r.choice(atoms)(), "+-*:/")
    return out


def quadratic_more(r):
    """Quadratic equations written as pupils meet them: both sides, brackets, decimals."""
    x = r.choice(LETTERS)
    p, q = r.randint(-6, 6), r.randint(-6, 6)
    k, m = r.randint(2, 5), r.randint(1, 9)
    d = _decimal(r)
    return r.choice([
        lambda: f"({x}{_signed(-p)})({x}{_signed(-q)})=0",
        lambda: f"{x}^2{_signed(p)}{x}={q}{x}{_signed(m)}",
        lambda: f"{k}({x}^2-{m})={x}{_signed(p)}",
        lambda: f"{d}{x}^2-{_decimal(r)}{x}{_signed(-m)}=0",
        lambda: f"(1//{k}){x}^2{_signed(p)}{x}{_signed(q)}=0",
        lambda: f"{x}^2/{k}-{x}/{k + 1}={m}",
        lambda: f"{x}^2+{m}=0", lambda: f"{x}^2{_signed(p)}*{x}+{p * p}=0",
        lambda: f"({x}{_signed(p)})^2={x}{_signed(q)}",
        lambda: f"{x}^2-{_fraction(r)}=0", lambda: f"({k}{x}-1)^2/{m}=1",
    ])()


def linear_more(r):
    x = r.choice(LETTERS)
    k, m, n = r.randint(2, 6), r.randint(1, 9), r.randint(2, 7)
    return r.choice([
        lambda: f"({x}-1)/{k}=({x}+1)/{n}" if k != n else f"({x}-1)/{k}={x}/{n + 1}",
        lambda: f"0.{m}({x}-{k})=1", lambda: f"{_decimal(r)}{x}={_decimal(r)}",
        lambda: f"{k}{x}-{_fraction(r)}={_fraction(r)}", lambda: f"{x}:{k}={m}",
        lambda: f"{_mixed(r)}*{x}={m}", lambda: f"{x}+{x}/{k}={m}",
        lambda: f"{m}-{x}/{k}={x}",
        lambda: f"{k}*({x}+{m})-{n}*({x}-1)=0" if k != n else f"{k}*({x}+{m})=0",
    ])()


# Kind -> (how many per run, generator); trig runs once per angle unit.
KINDS = {
    "integers": (45, integers),
    "decimals": (45, decimals),
    "fractions": (70, fractions),
    "percents": (40, percents),
    "roots": (45, roots),
    "trig-degree": (40, lambda r: trig(r, "degree")),
    "trig-radian": (40, lambda r: trig(r, "radian")),
    "trig-grad": (30, lambda r: trig(r, "grad")),
    "linear": (110, linear),
    "quadratic": (130, quadratic),
    "even-power": (40, even_power),
    "mixed": (60, mixed),
    "linear-more": (60, linear_more),
    "quadratic-more": (80, quadratic_more),
}


def cases(seed, scale=1.0):
    """Every case of one run, in a fixed order: (kind, text, angle unit)."""
    r = random.Random(seed)
    out = []
    for kind, (count, make) in KINDS.items():
        unit = kind.split("-", 1)[1] if kind.startswith("trig-") else "degree"
        for _ in range(max(1, round(count * scale))):
            out.append((kind, make(r), unit))
    return out
