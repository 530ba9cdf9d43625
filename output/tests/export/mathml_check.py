"""mathml_check.py FILE: every line must be one well-formed <math> element of presentation
MathML (the MathML namespace, presentation elements only, scripts and fractions with the
right number of children)."""
import sys
import xml.etree.ElementTree as ET

NS = "{http://www.w3.org/1998/Math/MathML}"
ARITY = {"mfrac": 2, "msub": 2, "msup": 2, "msubsup": 3, "mroot": 2, "munder": 2, "mover": 2,
         "munderover": 3}
TOKENS = {"mi", "mn", "mo", "mtext", "mspace"}
OTHERS = {"math", "mrow", "msqrt", "mtable", "mtr", "mtd"}


def check(element):
    tag = element.tag[len(NS):] if element.tag.startswith(NS) else None
    if tag is None or tag not in TOKENS | OTHERS | set(ARITY):
        return f"not a presentation element: {element.tag}"
    if tag in ARITY and len(element) != ARITY[tag]:
        return f"{tag} with {len(element)} children"
    if tag in TOKENS and len(element):
        return f"{tag} with child elements"
    if tag == "mtable" and any(c.tag != NS + "mtr" for c in element):
        return "mtable with a child that is no mtr"
    for child in element:
        problem = check(child)
        if problem:
            return problem
    return None


failed = 0
lines = [l for l in open(sys.argv[1], encoding="utf-8").read().split("\n") if l]
for line in lines:
    try:
        root = ET.fromstring(line)
        problem = None if root.tag == NS + "math" else "the root is no <math>"
        problem = problem or check(root)
    except ET.ParseError as e:
        problem = f"not well-formed: {e}"
    if problem:
        failed += 1
        print(f"FAIL {line}\n  {problem}")
print(f"{len(lines) - failed} of {len(lines)} formulas well-formed")
sys.exit(1 if failed else 0)
