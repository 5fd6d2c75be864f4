#!/usr/bin/env python3
"""Summarises one benchmark run of bench/run.sh as Markdown.

    summarise.py RESULTS_FOLDER

Reads results.jsonl (lines with "name" are finished summaries from the
in-process benchmarks; lines with "sample" are single values collected over
many processes and summarised here), sizes.tsv, load.txt, the hyperfine JSON,
the /usr/bin/time reports and the layout comparison.
"""
import json
import os
import re
import sys


def stats(values):
    v = sorted(values)
    n = len(v)
    if n == 0:
        return None
    median = v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2
    return {"median": median, "min": v[0], "max": v[-1], "runs": n}


def fmt(s, digits=1):
    if s is None:
        return "n/a"
    return "%.*f (%.*f–%.*f)" % (digits, s["median"], digits, s["min"], digits, s["max"])


def main():
    folder = sys.argv[1]
    named, samples = {}, {}
    with open(os.path.join(folder, "results.jsonl")) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            r = json.loads(line)
            if "name" in r:
                named[r["name"]] = r
            else:
                samples.setdefault(r["sample"], []).append(r["ms"])
    s = {k: stats(v) for k, v in samples.items()}
    out = []
    p = out.append

    p("# Benchmark run %s\n" % os.path.basename(folder.rstrip("/")))
    load = os.path.join(folder, "load.txt")
    if os.path.exists(load):
        p("```\n" + open(load).read().strip() + "\n```\n")
    p("Figures: median (min–max) over the runs; times in ms.\n")

    # 1. Extraction.
    for prefix, title in (("extract.", "the 3 MiB payload"), ("extract_sample.", "the sample payload"),
                          ("extract_walk.", "the 3 MiB payload, minizip's walking lookup")):
        e = named.get(prefix + "extract")
        if not e:
            continue
        mb = e["bytes"] / 1e6
        p("## 1. Extraction of %s (%d members, %d bytes, %d compressed)\n"
          % (title, e["members"], e["bytes"], e["compressed"]))
        p("| way | ms | MB/s (median) | vs copy_raw |")
        p("|---|---|---|---|")
        raw = named.get(prefix + "copy_raw")
        raw_rate = mb / (raw["median"] / 1000) if raw else None
        for key in ("extract", "unzip_memory", "copy_raw", "write_raw", "extract_64k",
                    "locate_only", "unzip_seq", "extract_seq"):
            r = named.get(prefix + key)
            if not r:
                continue
            rate = mb / (r["median"] / 1000)
            ratio = rate / raw_rate if raw_rate and key != "locate_only" else None
            p("| %s | %s | %s | %s |" % (
                key, fmt(r, 2 if e["bytes"] < 1e6 else 1), "—" if key == "locate_only" else "%.1f" % rate,
                "%.2f" % ratio if ratio else "—"))
        if raw:
            ratio = (mb / (e["median"] / 1000)) / raw_rate
            p("\nExtraction / raw read-and-write = **%.2f** (goal ≥ 0.90: %s).\n"
              % (ratio, "met" if ratio >= 0.9 else "NOT met"))
        p("")

    # 2. Start-up.
    p("## 2. Start-up: process start to wizard shown\n")
    p("| quantity | ms |")
    p("|---|---|")
    for key, label in (
            ("floor.first_window", "floor: process start to a dialog shown, no work"),
            ("floor_app.first_window", "floor + SetupApp constructor: a dialog shown"),
            ("work_sample.wizard_created", "the wizard's WM_INITDIALOG (window exists), in process"),
            ("work_sample.wizard_init", "the same and its initial values in place, in process"),
            ("ours_sample.first_window", "ours (sample payload): first window (wait dialog)"),
            ("ours_sample.wizard", "ours (sample payload): wizard shown"),
            ("ours_sample.wizard_ready", "ours (sample payload): wizard with its initial values"),
            ("ours_big.first_window", "ours (3 MiB payload): first window"),
            ("ours_big.wizard", "ours (3 MiB payload): wizard shown"),
            ("ours_big.wizard_ready", "ours (3 MiB payload): wizard with its initial values"),
            ("work_sample.setupapp_ctor", "SetupApp constructor (COM, two fonts)"),
            ("work_sample.initialise", "Initialise as a whole (sample payload)")):
        if s.get(key):
            p("| %s | %s |" % (label, fmt(s[key])))
    p("")
    p("Unavoidable work, each step timed in a fresh process, with the installer's code:\n")
    p("| step | sample payload | 3 MiB payload |")
    p("|---|---|---|")
    for step in ("temp_folder", "expand_library", "library_digest", "load_library",
                 "copy_payload", "open_archive", "verify_payload", "extract_two", "sum",
                 "setupapp_dtor"):
        a, b = s.get("work_sample." + step), s.get("work_big." + step)
        if a or b:
            p("| %s | %s | %s |" % (step, fmt(a, 2), fmt(b, 2)))
    p("")

    p("Working set after each step (KiB, 3 MiB payload; `steps` and `install` runs):\n")
    p("| after | working set | peak |")
    p("|---|---|---|")
    for step in ("process", "setupapp_ctor", "start", "load_library", "copy_payload",
                 "verify_payload", "extract_two", "initialised", "wizard", "file_groups",
                 "shortcuts", "launch"):
        ws, peak = s.get("work_big.ws_" + step), s.get("work_big.peak_" + step)
        if ws and peak:
            p("| %s | %.0f | %.0f |" % (step, ws["median"], peak["median"]))
    p("")

    floor = s.get("floor.first_window")
    for label, key in (("sample", "ours_sample.wizard"), ("big", "ours_big.wizard"),
                       ("sample", "ours_sample.wizard_ready"),
                       ("big", "ours_big.wizard_ready")):
        work = s.get("work_%s.sum" % label)
        shown = s.get(key)
        if floor and work and shown:
            limit = floor["median"] + work["median"]
            p("- %s payload, %s: after %.1f ms; limit (floor %.1f + unavoidable work "
              "%.1f) = %.1f ms; ratio %.2f, %.1f ms above the limit." % (
                  label, key.split(".")[1], shown["median"], floor["median"], work["median"], limit,
                  shown["median"] / limit, shown["median"] - limit))
    p("")

    # 3. Against NSIS.
    p("## 3. Against NSIS\n")
    sizes = os.path.join(folder, "sizes.tsv")
    if os.path.exists(sizes):
        p("| file | bytes |")
        p("|---|---|")
        for line in open(sizes):
            name, _, size = line.rstrip("\n").partition("\t")
            p("| %s | %s |" % (name, "{:,}".format(int(size))))
        p("")
    p("| quantity | ms |")
    p("|---|---|")
    for key, label in (
            ("nsis_zlib.first_window", "NSIS amd64 zlib: first window"),
            ("nsis_lzma.first_window", "NSIS amd64 solid LZMA: first window"),
            ("ours_big.first_window", "ours x86_64 (same payload): first window"),
            ("ours_big.wizard", "ours x86_64 (same payload): wizard"),
            ("nsis.silent_install", "NSIS amd64 zlib /S: start to exit"),
            ("ours.start_to_wizard", "ours: start to wizard"),
            ("ours.clicks", "ours: the driver's clicks Next, Next"),
            ("ours.install_to_exit", "ours: Install pressed to exit, with the fixed pauses"),
            ("ours.install_to_exit_net", "ours: the same less the fixed pauses (2810 ms)"),
            ("ours.total_net", "ours: start to wizard + Install to exit, less the pauses"),
            ("nsis.peak_working_set_mib", "NSIS: peak working set (MiB)"),
            ("ours.peak_working_set_mib", "ours: peak working set (MiB)")):
        if s.get(key):
            p("| %s | %s |" % (label, fmt(s[key])))
    p("")
    p("Ours' installation work, each operation timed in process (3 MiB payload; no "
      "progress dialog, no pauses):\n")
    p("| operation | ms |")
    p("|---|---|")
    for step in ("folders", "core", "lang", "skins", "sounds", "bin", "apps", "settings",
                 "shortcuts", "launch", "sum"):
        if s.get("work_big.inst_" + step):
            p("| %s | %s |" % (step, fmt(s["work_big.inst_" + step])))
    p("")
    hf = os.path.join(folder, "hyperfine-nsis.json")
    if os.path.exists(hf):
        data = json.load(open(hf))
        p("hyperfine (whole `wine64 ... /S` command, wine64 start included):\n")
        p("| command | median s | min | max | runs |")
        p("|---|---|---|---|---|")
        for r in data["results"]:
            cmd = " ".join(os.path.basename(w) for w in r["command"].split()[1:])
            p("| %s | %.3f | %.3f | %.3f | %d |" % (cmd, r["median"], r["min"], r["max"],
                                                    len(r["times"])))
        p("")
    for name in ("nsis", "ours", "extract"):
        tv = os.path.join(folder, "time-v-%s.txt" % name)
        if os.path.exists(tv):
            m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", open(tv).read())
            if m:
                p("- /usr/bin/time -v, %s: maximum resident set %s KiB" % (name, m.group(1)))
    p("")
    p("Layout comparison (ours vs NSIS, after one installation each):\n")
    for part in ("files", "folders", "other", "client"):
        d = os.path.join(folder, "layout-diff.%s" % part)
        if os.path.exists(d):
            text = open(d).read().strip()
            count = len(open(os.path.join(folder, "layout-ours.%s" % part)).read().splitlines()) \
                if os.path.exists(os.path.join(folder, "layout-ours.%s" % part)) else 0
            p("- %s (%d lines): %s" % (part, count, "identical" if not text else "differs:"))
            if text:
                p("```\n" + "\n".join(text.splitlines()[:30]) + "\n```")
    p("")

    # 4. Uninstall.
    a, b = named.get("remove.two_pass"), named.get("remove.recursive")
    if a and b:
        p("## 4. Emptying an installation of %d files in %d folders\n" % (a["files"], a["folders"]))
        p("| way | ms |")
        p("|---|---|")
        p("| two-pass (DeletionList::DeleteFolderContents) | %s |" % fmt(a))
        p("| one-pass recursive delete | %s |" % fmt(b))
        p("\nTwo-pass / recursive = %.2f\n" % (a["median"] / b["median"]))
    print("\n".join(out))


if __name__ == "__main__":
    main()
