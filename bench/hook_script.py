#!/usr/bin/env python3
"""Wall time of the hook script per event, run as the agent runs it: the installed script with the
payload on stdin, posting to a running reaction server. The current script and a baseline taken from git
run side by side, one run of each in turn, so that both see the same load.

    bench/hook_script.py [build folder] [baseline git revision]

Each row states whether its runs post a reaction; the figures under "posted" count the runs that did (read
from the script's state), so a row measures what its name says.
"""
import json
import os
import pathlib
import resource
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 60
ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = "src/agent/bonkly-codex-hook.zsh"
# The script before start-up was cut down and the agent CLI's own payloads were understood.
DEFAULT_BASELINE = "880671a"
CAPTURED = ROOT / "tests" / "fixtures" / "agent" / "codex-0.169.1"
FAILED_TESTS = json.dumps({"tool_name": "Bash", "tool_input": {"command": "npm test"},
                           "tool_response": {"exit_code": 1, "output": "Error: expected 2 to equal 3\n" * 40}})


def captured(name, transcript):
    payload = json.loads((CAPTURED / name).read_text())
    payload["transcript_path"] = str(transcript)
    return json.dumps(payload)


def cases(transcript):
    # name, event, payload, state before each run (None: none), whether a reaction is to be posted
    limited = lambda: {"lastSent:PostToolUse:testsFailed": time.time()}
    return [
        ("SessionStart, sent", "SessionStart", captured("session-start.json", transcript), None, True),
        ("PreToolUse, sent", "PreToolUse", captured("pre-tool-use-npm-test.json", transcript), None, True),
        ("PostToolUse failed tests, sent", "PostToolUse", FAILED_TESTS, None, True),
        ("PostToolUse failed tests, rate-limited", "PostToolUse", FAILED_TESTS, limited, False),
        ("PostToolUse agent CLI payload, sent", "PostToolUse",
         captured("post-tool-use-npm-test-failed.json", transcript), None, True),
        ("Stop, sent", "Stop", captured("stop.json", transcript), None, True),
    ]


class Script:
    def __init__(self, name, text, port, home):
        self.name = name
        data = pathlib.Path(home) / ".local" / "share"
        self.folder = data / "Bonkly" / "Codex"
        self.folder.mkdir(parents=True)
        self.path = self.folder / "bonkly-codex-hook"
        self.path.write_text(text.replace("@PORT@", str(port), 1))
        self.path.chmod(0o755)
        self.env = dict(os.environ, HOME=home, XDG_DATA_HOME=str(data))
        self.state = self.folder / "hook-state.json"

    def run(self, event, payload, state):
        self.state.unlink(missing_ok=True)
        if state is not None:
            self.state.write_text(json.dumps(state()))
        start = time.perf_counter()
        subprocess.run([str(self.path), event], input=payload.encode(), env=self.env, check=True,
                       stdout=subprocess.DEVNULL)
        elapsed = (time.perf_counter() - start) * 1000
        try:
            posted = "lastReactionTimestamp" in json.loads(self.state.read_text())
        except (OSError, ValueError):
            posted = False
        return elapsed, posted


def cpu_ms():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (usage.ru_utime + usage.ru_stime) * 1000


def measure(scripts, event, payload, state):
    times = {script.name: [] for script in scripts}
    posted = {script.name: 0 for script in scripts}
    cpu = {script.name: 0.0 for script in scripts}
    for run in range(RUNS):
        # Alternate the order so neither script always runs just after the other.
        for script in scripts if run % 2 == 0 else reversed(scripts):
            before = cpu_ms()
            elapsed, sent = script.run(event, payload, state)
            cpu[script.name] += cpu_ms() - before
            times[script.name].append(elapsed)
            posted[script.name] += sent
    return times, posted, cpu


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    baseline = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_BASELINE
    baseline_text = subprocess.run(["git", "-C", str(ROOT), "show", baseline + ":" + SOURCE], check=True,
                                   capture_output=True, text=True).stdout
    host = subprocess.Popen([str(build / "bench" / "reaction_server_host"), "0"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = int(host.stdout.readline().split()[1])
    with tempfile.TemporaryDirectory() as homes:
        transcript = pathlib.Path(homes) / "transcript.jsonl"
        transcript.write_bytes((CAPTURED / "transcript.jsonl").read_bytes())
        scripts = []
        for name, text in [("baseline " + baseline, baseline_text), ("current", (ROOT / SOURCE).read_text())]:
            home = pathlib.Path(homes) / name.replace(" ", "-")
            home.mkdir()
            scripts.append(Script(name, text, port, str(home)))
        print(f"{RUNS} runs of each script per row, alternating; wall times in ms")
        print(f"{'row':40s} {'script':18s} {'median':>7s} {'p95':>7s} {'max':>7s} {'cpu/run':>8s}  posted")
        ratios = []
        for name, event, payload, state, expect_posted in cases(transcript):
            times, posted, cpu = measure(scripts, event, payload, state)
            medians = []
            for script in scripts:
                runs = sorted(times[script.name])
                medians.append(statistics.median(runs))
                print(f"{name:40s} {script.name:18s} {medians[-1]:7.1f} {runs[int(0.95 * RUNS)]:7.1f} "
                      f"{runs[-1]:7.1f} {cpu[script.name] / RUNS:8.1f}  {posted[script.name]}/{RUNS}")
            if posted[scripts[-1].name] != (RUNS if expect_posted else 0):
                print(f"  the current script did not {'post' if expect_posted else 'hold back'} every run")
            ratio = medians[1] / medians[0]
            if posted[scripts[0].name] == posted[scripts[1].name]:
                ratios.append(ratio)
                print(f"{'':40s} {'current/baseline':18s} {ratio:7.2f}")
            else:
                print(f"{'':40s} {'current/baseline':18s} {ratio:7.2f}  (not the same work: left out of the median)")
        print(f"median of current/baseline over the rows doing the same work: {statistics.median(ratios):.2f}")
    host.stdin.close()
    print(host.stdout.read().strip())
    host.wait()


if __name__ == "__main__":
    main()
