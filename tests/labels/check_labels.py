"""Fails naming every CTest test of the build tree that carries none of the known labels.

Usage: check_labels.py BUILD_DIR unit,widget,...
CTest lists the tests with their properties (ctest --show-only=json-v1), the GoogleTest
cases among them.
"""

import json
import subprocess
import sys


def labels_of(test):
    for entry in test.get("properties", []):
        if entry.get("name") == "LABELS":
            return entry.get("value", [])
    return []


def main():
    build, known = sys.argv[1], set(sys.argv[2].split(","))
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                             capture_output=True, check=True, timeout=100)
    tests = json.loads(listing.stdout)["tests"]
    unlabelled = [test["name"] for test in tests if not known & set(labels_of(test))]
    if unlabelled:
        print(f"{len(unlabelled)} of {len(tests)} tests carry none of the labels "
              f"{', '.join(sorted(known))} (give them LABELS; see CONTRIBUTING.md):")
        for name in unlabelled:
            print(f"  {name}")
        return 1
    print(f"every one of the {len(tests)} tests carries a known label")
    return 0


if __name__ == "__main__":
    sys.exit(main())
