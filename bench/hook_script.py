#!/usr/bin/env python3
"""Wall time of the hook script per event, run as the agent runs it: the installed script with the
payload on stdin, posting to a running reaction server.

    bench/hook_script.py <build folder>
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
SOURCE = pathlib.Path(__file__).resolve().parent.parent / "src" / "agent" / "bonkly-codex-hook.zsh"
FAILED_TESTS = json.dumps({"tool_name": "Bash", "tool_input": {"command": "npm test"},
                           "tool_response": {"exit_code": 1, "output": "Error: expected 2 to equal 3\n" * 40}})
CASES = [
    ("SessionStart, sent", "SessionStart", "{}", True),
    ("PostToolUse failed tests, sent", "PostToolUse", FAILED_TESTS, True),
    ("PostToolUse failed tests, rate-limited", "PostToolUse", FAILED_TESTS, False),
]


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    host = subprocess.Popen([str(build / "bench" / "reaction_server_host"), "0"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = int(host.stdout.readline().split()[1])
    with tempfile.TemporaryDirectory() as home:
        data = pathlib.Path(home) / ".local" / "share"
        folder = data / "Bonkly" / "Codex"
        folder.mkdir(parents=True)
        script = folder / "bonkly-codex-hook"
        script.write_text(SOURCE.read_text().replace("@PORT@", str(port), 1))
        script.chmod(0o755)
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=str(data))
        for name, event, payload, fresh_state in CASES:
            times = []
            cpu_before = resource.getrusage(resource.RUSAGE_CHILDREN)
            for _ in range(RUNS):
                if fresh_state:
                    (folder / "hook-state.json").unlink(missing_ok=True)
                start = time.perf_counter()
                subprocess.run([str(script), event], input=payload.encode(), env=env, check=True,
                               stdout=subprocess.DEVNULL)
                times.append((time.perf_counter() - start) * 1000)
            cpu_after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu = ((cpu_after.ru_utime - cpu_before.ru_utime) + (cpu_after.ru_stime - cpu_before.ru_stime)) * 1000 / RUNS
            times.sort()
            print(f"{name:42s} wall median {statistics.median(times):6.1f} ms  p95 {times[int(0.95 * RUNS)]:6.1f} ms  "
                  f"max {times[-1]:6.1f} ms  cpu {cpu:5.1f} ms a run")
    host.stdin.close()
    print(host.stdout.read().strip())
    host.wait()


if __name__ == "__main__":
    main()
