"""Reads tavrimesh's readable notation into sympy, with the solver's own operator priorities.

The reader must mean what the solver means by a text: 100+10%50 is (100+10)%50 there, and a
text the solver shows has to read back to the value it solved. So the priorities and the
associativity below are the solver's, not the usual ones:
  + - %            1      * / : div mod   2      mixed number (2 1//3)   3
  //               4 (right-associative)  functions (sin, cos, ...)       5
  ^ root log       6 (^ right-associative)  ! !!                          7
A minus at the start or after "(" is 0-..., as the solver reads it: -2^2 = -(2^2)."""
import re

import sympy

ANGLE_UNITS = {"degree": sympy.pi / 180, "radian": sympy.Integer(1), "grad": sympy.pi / 200}

BINARY = {
    "+": (1, False), "-": (1, False), "%": (1, False),
    "*": (2, False), "/": (2, False), ":": (2, False), "div": (2, False), "mod": (2, False),
    "mixed": (3, False), "//": (4, True),
    "^": (6, True), "root": (6, False), "log": (6, False),
}
POSTFIX = {"!": 7, "!!": 7}
FUNCTION_PRIORITY = 5

# A periodic decimal (0.(3), 0.1(6)) is one number.
TOKEN = re.compile(r"\s*(?:(?P<num>\d+\.\d*\(\d+\)|\d+(?:\.\d+)?(?:[eE][-+]?\d+)?)|(?P<name>[A-Za-z_]+)"
                   r"|(?P<op>//|!!|[-+*/:^%()!]))")


NAMES = ("arcsin", "arccos", "arctan", "sin", "cos", "tan", "tg", "ctg", "cot", "ln", "lg",
         "abs", "trunc", "frac", "floor", "ceil", "round", "root", "div", "mod", "log", "pi")
NAME_PART = re.compile("|".join(NAMES) + r"|[A-Za-z](?:_\d+)?")


class NotationError(ValueError):
    pass


def _trunc(x):
    return sympy.sign(x) * sympy.floor(abs(x))


def _functions(unit):
    return {
        "sin": lambda x: sympy.sin(x * unit), "cos": lambda x: sympy.cos(x * unit),
        "tan": lambda x: sympy.tan(x * unit), "tg": lambda x: sympy.tan(x * unit),
        "ctg": lambda x: sympy.cot(x * unit), "cot": lambda x: sympy.cot(x * unit),
        "ln": sympy.log, "lg": lambda x: sympy.log(x, 10), "abs": sympy.Abs,
        "trunc": _trunc, "frac": lambda x: x - _trunc(x), "floor": sympy.floor,
        "ceil": sympy.ceiling, "round": lambda x: sympy.Integer(round(float(x))),
    }


def _tokens(text):
    out, pos = [], 0
    text = text.rstrip()
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m or m.end() == pos:
            raise NotationError(f"cannot read {text[pos:]!r}")
        # A space between a whole number and a fraction is the mixed-number separator.
        if out and out[-1][0] == "num" and m.group("num") and text[pos] == " " and \
                re.match(r"\s*\d+//", text[pos:]):
            out.append(("op", "mixed"))
        kind = m.lastgroup
        value = m.group(kind)
        if kind == "name":
            # 2root36, 7mod3, 3root(x): the operator names inside a run of letters.
            for part in NAME_PART.findall(value):
                out.append(("op" if part in ("root", "div", "mod", "log") else "name", part))
        else:
            out.append((kind, value))
        pos = m.end()
    return out


class _Reader:
    def __init__(self, text, unit, symbols):
        self.tokens = _tokens(text)
        self.at = 0
        self.functions = _functions(unit)
        self.symbols = symbols

    def peek(self):
        return self.tokens[self.at] if self.at < len(self.tokens) else (None, None)

    def take(self):
        token = self.peek()
        self.at += 1
        return token

    def starts_operand(self, token):
        kind, value = token
        return kind in ("num", "name") or value == "("

    def operand(self):
        kind, value = self.take()
        if kind == "num":
            periodic = re.fullmatch(r"(\d+)\.(\d*)\((\d+)\)", value)
            if periodic:
                # W.B(C) = (WBC - WB) / (9..9 0..0)
                w, b, c = periodic.groups()
                return sympy.Rational(int(w + b + c) - int(w + b), int("9" * len(c) + "0" * len(b)))
            return sympy.Rational(value) if "e" not in value.lower() else sympy.Rational(
                sympy.Float(value, 30))
        if value == "(":
            inner = self.expression(0)
            if self.take() != ("op", ")"):
                raise NotationError("bracket not closed")
            return inner
        if value == "-":  # unary minus: 0-...
            return -self.expression(1)
        if kind == "name":
            if value in self.functions:
                return self.functions[value](self.expression(FUNCTION_PRIORITY))
            if value == "pi":
                return sympy.pi
            if value == "e":
                return sympy.E
            if len(value) == 1 or "_" in value:
                return self.symbols.setdefault(value, sympy.Symbol(value))
        raise NotationError(f"unexpected {value!r}")

    def apply(self, op, a, b):
        if op == "+" or op == "mixed":
            return a + b
        if op == "-":
            return a - b
        if op == "*":
            return a * b
        if op in ("/", ":", "//"):
            if b == 0:
                raise NotationError("division by zero")
            return a / b
        if op == "%":
            return a * b / 100
        if op == "^":
            return a ** b
        if op == "root":
            if b.is_number and b.is_negative and a.is_even:
                raise NotationError("even root of a negative number")
            return sympy.real_root(b, a) if b.is_number else b ** (1 / a)
        if op == "div":
            return sympy.floor(a / b)
        if op == "mod":
            return a - b * sympy.floor(a / b)
        raise NotationError(f"no value for {op}")

    def expression(self, rbp):
        left = self.operand()
        while True:
            kind, value = self.peek()
            if kind is None or value == ")":
                return left
            if value in POSTFIX and POSTFIX[value] > rbp:
                self.take()
                left = sympy.factorial(left) if value == "!" else sympy.factorial2(left)
                continue
            if self.starts_operand((kind, value)) and value not in BINARY:
                op, priority, right = "*", 2, False  # 2x, 2(x+1)
            elif value in BINARY:
                op = value
                priority, right = BINARY[value]
            else:
                raise NotationError(f"unexpected {value!r}")
            if not (priority > rbp or (priority == rbp and right)):
                return left
            if op != "*" or value in BINARY:
                self.take()
            left = self.apply(op, left, self.expression(priority))


def read(text, unit="degree", symbols=None):
    """The value of one text (no "=" in it) as a sympy expression."""
    reader = _Reader(text, ANGLE_UNITS[unit], {} if symbols is None else symbols)
    value = reader.expression(0)
    if reader.at != len(reader.tokens):
        raise NotationError(f"left over in {text!r}")
    return value
