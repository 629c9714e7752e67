#!/usr/bin/python3
"""Scores a recogniser on a corpus made by make_browser_corpus.py.

Runs the recognise command on every picture (its standard output is the recognised text)
and reports the pooled character accuracy, 1 - (sum of edit distances) / (sum of truth
lengths), with whitespace ignored and both sides NFKC-normalised: overall, per text size,
per font, per background and per kind, then the commonest character confusions and the
worst pictures.

Exit status: 0, or 1 when a floor given with --min-pooled or --min-size is not reached,
2 when the corpus or the command cannot be used.

Examples:
  score_browser_corpus.py --generate
  score_browser_corpus.py --corpus DIR --command "build/glyphwell --recognize {picture}"
  score_browser_corpus.py --generate --corpus build/corpus --min-pooled 0.985 --min-size 12=0.975
"""
import argparse
import collections
import concurrent.futures
import json
import shlex
import subprocess
import sys
import time
import unicodedata
from pathlib import Path

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_browser_corpus  # noqa: E402

DEFAULT_COMMAND = "build/glyphwell --recognize {picture}"
COMMAND_TIMEOUT = 120
GROUPS = ["size", "font", "background", "kind"]


def normalised(text):
    """What is compared: NFKC, whitespace removed."""
    return "".join(unicodedata.normalize("NFKC", text).split())


def alignment(truth, read):
    """Levenshtein distance and the substitutions, deletions and insertions of one optimal
    alignment, as (truth character or "", read character or "") pairs."""
    rows, columns = len(truth) + 1, len(read) + 1
    cost = [[0] * columns for _ in range(rows)]
    for i in range(rows):
        cost[i][0] = i
    for j in range(columns):
        cost[0][j] = j
    for i in range(1, rows):
        for j in range(1, columns):
            cost[i][j] = min(cost[i - 1][j] + 1, cost[i][j - 1] + 1,
                             cost[i - 1][j - 1] + (truth[i - 1] != read[j - 1]))
    errors = []
    i, j = len(truth), len(read)
    while i > 0 or j > 0:
        if i > 0 and j > 0 and cost[i][j] == cost[i - 1][j - 1] + (truth[i - 1] != read[j - 1]):
            if truth[i - 1] != read[j - 1]:
                errors.append((truth[i - 1], read[j - 1]))
            i, j = i - 1, j - 1
        elif i > 0 and cost[i][j] == cost[i - 1][j] + 1:
            errors.append((truth[i - 1], ""))
            i -= 1
        else:
            errors.append(("", read[j - 1]))
            j -= 1
    return cost[-1][-1], errors[::-1]


def read_manifest(corpus):
    path = corpus / "manifest.tsv"
    if not path.exists():
        raise SystemExit(f"score_browser_corpus: no manifest.tsv in {corpus}")
    lines = path.read_text(encoding="utf-8").splitlines()
    header = lines[0].split("\t")
    entries = [dict(zip(header, line.split("\t"))) for line in lines[1:] if line]
    for entry in entries:
        entry["size"] = int(entry["size"])
    return entries


def recognise(command, picture):
    """(text, problem): the command's output, or why there is none."""
    arguments = [argument.replace("{picture}", str(picture)) for argument in command]
    try:
        result = subprocess.run(arguments, capture_output=True, timeout=COMMAND_TIMEOUT)
    except subprocess.TimeoutExpired:
        return "", f"no answer within {COMMAND_TIMEOUT} s"
    except OSError as error:
        return "", str(error)
    text = result.stdout.decode("utf-8", errors="replace")
    if result.returncode != 0:
        message = result.stderr.decode("utf-8", errors="replace").strip().splitlines()
        return text, f"exit status {result.returncode}: {message[-1] if message else ''}"
    return text, None


def score(corpus, command, jobs):
    entries = read_manifest(corpus)

    def one(entry):
        truth = (corpus / f"{entry['name']}.txt").read_text(encoding="utf-8")
        started = time.monotonic()
        read, problem = recognise(command, corpus / f"{entry['name']}.png")
        seconds = time.monotonic() - started
        distance, errors = alignment(normalised(truth), normalised(read))
        return {**entry, "truth": truth, "read": read, "problem": problem,
                "distance": distance, "length": len(normalised(truth)), "errors": errors,
                "seconds": seconds}

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        return list(pool.map(one, entries))


def pooled(results):
    length = sum(r["length"] for r in results)
    distance = sum(r["distance"] for r in results)
    return 1 - distance / length if length else 0.0


def summary(results):
    table = {"pooled": pooled(results), "pictures": len(results),
             "characters": sum(r["length"] for r in results),
             "edits": sum(r["distance"] for r in results)}
    for group in GROUPS:
        values = sorted({r[group] for r in results})
        table[group] = {value: {"pooled": pooled([r for r in results if r[group] == value]),
                                "pictures": sum(1 for r in results if r[group] == value),
                                "characters": sum(r["length"] for r in results
                                                  if r[group] == value)}
                        for value in values}
    return table


def one_line(text):
    return " / ".join(line.strip() for line in text.strip().splitlines() if line.strip())


def report(results, table, worst, seconds):
    out = []
    per_picture = sum(r["seconds"] for r in results) / max(len(results), 1)
    out.append(f"pooled character accuracy {table['pooled']:.4f}  "
               f"({table['edits']} edits in {table['characters']} characters, "
               f"{table['pictures']} pictures, {seconds:.0f} s, "
               f"{per_picture:.2f} s a picture)")
    for group in GROUPS:
        out.append(f"by {group}:")
        for value, row in table[group].items():
            label = f"{value} px" if group == "size" else value
            out.append(f"  {label:<14} {row['pooled']:.4f}  ({row['pictures']} pictures, "
                       f"{row['characters']} characters)")
    confusions = collections.Counter(pair for r in results for pair in r["errors"])
    if confusions:
        out.append("commonest errors (truth -> read, '' = missing or extra):")
        for (truth, read), count in confusions.most_common(15):
            out.append(f"  {count:4d}  {truth!r} -> {read!r}")
    problems = [r for r in results if r["problem"]]
    if problems:
        out.append(f"the command failed on {len(problems)} pictures, e.g. "
                   f"{problems[0]['name']}: {problems[0]['problem']}")
    ranked = sorted(results, key=lambda r: (r["distance"] / max(r["length"], 1), r["name"]),
                    reverse=True)
    out.append(f"worst {worst}:")
    for r in ranked[:worst]:
        accuracy = 1 - r["distance"] / max(r["length"], 1)
        out.append(f"  {r['name']}  {accuracy:.3f} ({r['distance']} edits)")
        out.append(f"      truth: {one_line(r['truth'])}")
        out.append(f"      read:  {one_line(r['read'])}")
    return "\n".join(out)


def floors_missed(table, min_pooled, min_sizes):
    missed = []
    if min_pooled is not None and table["pooled"] < min_pooled:
        missed.append(f"pooled {table['pooled']:.4f} < {min_pooled}")
    for size, floor in min_sizes.items():
        row = table["size"].get(size)
        if row is None:
            missed.append(f"no pictures at {size} px")
        elif row["pooled"] < floor:
            missed.append(f"{size} px {row['pooled']:.4f} < {floor}")
    return missed


def size_floor(text):
    size, _, floor = text.partition("=")
    try:
        return int(size), float(floor)
    except ValueError:
        raise argparse.ArgumentTypeError("expected SIZE=ACCURACY, e.g. 12=0.975")


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        epilog=__doc__[__doc__.index("Exit status"):],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corpus", type=Path,
                        help="corpus folder (default: make_browser_corpus.py's default)")
    parser.add_argument("--generate", action="store_true",
                        help="make the corpus first (reused when up to date)")
    parser.add_argument("--seed", type=int, default=make_browser_corpus.DEFAULT_SEED)
    parser.add_argument("--count", type=int, default=make_browser_corpus.DEFAULT_COUNT)
    parser.add_argument("--command", default=DEFAULT_COMMAND,
                        help="recognise command; {picture} stands for the picture's path "
                             f"(default: {DEFAULT_COMMAND})")
    parser.add_argument("--jobs", type=int, default=2, help="pictures read at once")
    parser.add_argument("--worst", type=int, default=12, help="worst pictures shown")
    parser.add_argument("--min-pooled", type=float, help="floor for the pooled accuracy")
    parser.add_argument("--min-size", type=size_floor, action="append", default=[],
                        metavar="SIZE=ACCURACY", help="floor for one text size, e.g. 12=0.975")
    parser.add_argument("--json", type=Path, help="also write the figures and every result")
    arguments = parser.parse_args()

    corpus = arguments.corpus or make_browser_corpus.default_out(arguments.seed)
    if arguments.generate:
        make_browser_corpus.make_corpus(corpus, arguments.seed, arguments.count)
    command = shlex.split(arguments.command)
    if not any("{picture}" in argument for argument in command):
        parser.error("--command needs {picture}")

    started = time.monotonic()
    results = score(Path(corpus), command, arguments.jobs)
    seconds = time.monotonic() - started
    table = summary(results)
    print(report(results, table, arguments.worst, seconds))
    if arguments.json:
        arguments.json.write_text(json.dumps(
            {"summary": table, "results": results}, ensure_ascii=False, indent=1),
            encoding="utf-8")
    if all(r["problem"] for r in results):
        print("the command failed on every picture", file=sys.stderr)
        return 2
    missed = floors_missed(table, arguments.min_pooled, dict(arguments.min_size))
    for line in missed:
        print(f"below the floor: {line}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
