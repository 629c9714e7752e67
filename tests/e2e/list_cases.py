"""Lists the end-to-end test classes of tests/e2e/test_*.py for CMake, which makes each class
a CTest test of its own (so a failure names its class, and the classes spread over the
cores). The files are read, not imported: configuring needs none of the tests' modules.

A class is listed when it derives from unittest.TestCase, directly or through classes of its
own file. What CTest must know of a class is declared beside it, as a literal:

    CTEST_PROPERTIES = {"PROCESSORS": 4, "RESOURCE_LOCK": ["wlr_portal_shot"], "TIMEOUT": 600}

at the top of the file (for every class in it) or in the class's body (for that class, on top
of the file's). Printed, one a line:

    CASE <file stem>.<class>
    PROPERTY <file stem>.<class> <name> <value, a list joined with commas>

Usage: list_cases.py FILE...
"""

import ast
import sys
from pathlib import Path

KNOWN_PROPERTIES = {"PROCESSORS", "RESOURCE_LOCK", "TIMEOUT", "LABELS"}


def declared_properties(body, where):
    """The CTEST_PROPERTIES literal among these statements, or {}."""
    for statement in body:
        if (isinstance(statement, ast.Assign) and len(statement.targets) == 1
                and isinstance(statement.targets[0], ast.Name)
                and statement.targets[0].id == "CTEST_PROPERTIES"):
            properties = ast.literal_eval(statement.value)
            unknown = set(properties) - KNOWN_PROPERTIES
            if unknown:
                raise SystemExit(f"{where}: CTEST_PROPERTIES: unknown {sorted(unknown)}")
            return properties
    return {}


def is_test_case_base(base, own_cases):
    """unittest.TestCase, TestCase, or a test class of the same file."""
    if isinstance(base, ast.Attribute):
        return base.attr == "TestCase" and isinstance(base.value, ast.Name) and base.value.id == "unittest"
    return isinstance(base, ast.Name) and (base.id == "TestCase" or base.id in own_cases)


def cases(path):
    tree = ast.parse(path.read_text(encoding="utf-8"), filename=str(path))
    file_properties = declared_properties(tree.body, path.name)
    found = {}
    with_tests = set()
    for node in tree.body:  # in order: a base class comes before its subclasses
        if isinstance(node, ast.ClassDef) and any(is_test_case_base(b, found) for b in node.bases):
            properties = dict(file_properties)
            properties.update(declared_properties(node.body, f"{path.name}: {node.name}"))
            found[node.name] = properties
            inherited = any(isinstance(b, ast.Name) and b.id in with_tests for b in node.bases)
            if inherited or any(isinstance(s, ast.FunctionDef) and s.name.startswith("test")
                                for s in node.body):
                with_tests.add(node.name)
    # A base class that only sets up its subclasses' cases runs nothing of its own.
    return {name: properties for name, properties in found.items() if name in with_tests}


def main():
    for name in sys.argv[1:]:
        path = Path(name)
        for case, properties in cases(path).items():
            test = f"{path.stem}.{case}"
            print(f"CASE {test}")
            for key, value in sorted(properties.items()):
                values = value if isinstance(value, (list, tuple)) else [value]
                print(f"PROPERTY {test} {key} {','.join(str(v) for v in values)}")


if __name__ == "__main__":
    main()
