#!/bin/zsh -f
# Run by the coding agent at each hook event: the event name is the only argument, the payload arrives on
# stdin. Whatever happens, nothing is written to stdout and the agent sees success; at most one reaction
# is posted to Bonkly on the loopback interface.
# The payload stays in memory: the interpreter reads it from descriptor 3, a copy of stdin, while stdin
# carries the program. So nothing of the user's prompt or tool output is ever on disk, whenever and however
# the run ends. The shell execs the interpreter, so a signal from the agent reaches the run itself.
# zsh keeps its here-document in a temporary file (removed as soon as it is open) under TMPPREFIX.
if [[ -n $TMPDIR && -d $TMPDIR && -w $TMPDIR ]]; then
    TMPPREFIX=$TMPDIR/zsh
fi
{ exec 3<&0 } 2>/dev/null || exec 3</dev/null
# Ignored until the interpreter has its own handlers (an ignored signal stays ignored across exec), so a
# signal from the agent always ends the run quietly.
trap '' HUP INT TERM
# The agent waits for every hook, so start-up is kept short: -f reads no zsh start-up files; -I keeps the
# agent's working folder from shadowing the standard library (a json.py there, say) and -S skips the site
# start-up, which loads whatever the machine's .pth files import. Only the standard library is used.
exec /usr/bin/python3 -I -S - 3 "$@" <<'BONKLY_HOOK_PROGRAM'
import _signal
import os
import sys
import time

# Every limit of the run counts from here.
START = time.monotonic()
PORT = @PORT@
# The agent gives a run two seconds; the whole run, from reading the payload to the end of the send, ends
# comfortably inside them.
RUN_SECONDS = 1.2
DEADLINE = START + RUN_SECONDS


class Expired(BaseException):
    # Raised by the run's alarm wherever the run is at that moment; no `except Exception` can swallow it.
    pass


class Stopped(BaseException):
    # Raised when the agent gives up on the run: it ends at once, quietly.
    pass


def expire(signal_number, frame):
    raise Expired()


def stop(signal_number, frame):
    raise Stopped()


def arm(deadline):
    # The alarm goes off at `deadline` (monotonic seconds), at once when that has passed.
    _signal.setitimer(_signal.ITIMER_REAL, max(deadline - time.monotonic(), 1e-6))


def write_atomically(path, data):
    # Written beside the file, synced and renamed over it, so the file is always the old or the new one
    # whatever befalls the run; a failure leaves the old one. Whether it was written is returned.
    folder, name = os.path.split(path)
    temporary = os.path.join(folder, ".%s.%d.tmp" % (name, os.getpid()))
    try:
        os.makedirs(folder, mode=0o700, exist_ok=True)
        fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
        try:
            os.fchmod(fd, 0o600)
            remaining = memoryview(data)
            while remaining:
                remaining = remaining[os.write(fd, remaining):]
            os.fsync(fd)
        finally:
            os.close(fd)
        os.replace(temporary, path)
        return True
    except BaseException as error:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        if not isinstance(error, Exception):
            raise
        return False


# Compiling the program costs a run more than all of its work, and the agent waits for every run, so the
# compiled form is kept in the user's cache folder and used while it matches this text and interpreter.
PROGRAM = r'''
# The JSON parser and writer of the json package without the package itself: importing it (and the regular
# expressions it loads) would cost every hook run more than the rest of the program.
from _json import encode_basestring_ascii, make_encoder, make_scanner


def data_home():
    # The same folder the program resolves for its own data.
    return os.environ.get("XDG_DATA_HOME") or os.path.join(os.path.expanduser("~"), ".local", "share")


APP_SUPPORT = os.path.join(data_home(), "Bonkly", "Codex")
STATE_PATH = os.path.join(APP_SUPPORT, "hook-state.json")

# Reading ends with the payload, at this many bytes (the rest is read and dropped, so the agent's write
# never fails) or at this point of the run, whichever comes first.
MAX_PAYLOAD_BYTES = 16 * 1024 * 1024
READ_SECONDS = 0.5
# A longer payload is not parsed whole (a tool's output full of escaped line feeds parses slowly); the
# members classification needs are read from its text.
PARSE_CHARS = 1024 * 1024
# Keyword searches look at most at the beginning and the end of each text, and of all of them together, so
# classifying any payload takes a bounded time; a tool's outcome shows at one end of its output.
SCAN_CHARS = 64 * 1024
COMBINED_CHARS = 512 * 1024
MAX_TEXTS = 20000
# The agent records a command's outcome in its session transcript just before the hook runs.
TRANSCRIPT_TAIL_BYTES = 2 * 1024 * 1024
# How far back the beginning of a record longer than the tail is looked for.
TRANSCRIPT_LINE_BYTES = 32 * 1024 * 1024
LOCK_WAIT_SECONDS = 1.0
# For the whole exchange with the server: connecting, sending and reading the reply.
SEND_DEADLINE_SECONDS = 0.35
# Members read straight from the text of a payload that is not parsed whole.
SALVAGED_MEMBERS = ["tool_name", "toolName", "tool", "command", "cmd", "exit_code", "exitCode", "returnCode",
                    "return_code", "transcript_path", "tool_use_id", "deletedLines", "deleted_lines",
                    "removedLines", "removed_lines", "last_assistant_message", "lastAssistantMessage"]
# Events whose reaction does not depend on the payload.
FIXED_EVENTS = {
    "SessionStart": ("startup", "session started"),
    "UserPromptSubmit": ("prompt", "prompt submitted"),
    "PreCompact": ("compactStart", "context compaction started"),
    "PostCompact": ("compactDone", "context compaction finished"),
}

BUILD_KEYWORDS = ["xcodebuild", "swift build", "npm run build", "pnpm build", "yarn build", "bun run build",
                  "vite build", "next build"]
TEST_KEYWORDS = ["xcodebuild test", "swift test", "npm test", "npm run test", "pnpm test", "yarn test",
                 "bun test", "pytest", "jest", "vitest", " test"]
TIMEOUT_TOKENS = ["timeout", "timed out", "deadline exceeded", "operation timed out"]
PERMISSION_TOKENS = ["permission denied", "operation not permitted", "not authorized", "access denied", "eacces",
                     "eperm"]
NETWORK_TOKENS = ["econnrefused", "enotfound", "network", "timed out", "could not resolve host", "dns",
                  "connection refused", "connection reset", "no route to host"]
SUCCESS_WORDS = ["build succeeded", "test passed", "tests passed", "command succeeded", "success"]
FAILURE_WORDS = ["nonzero", "build failed", "tests failed", "test failed", "error:", "exception", "traceback",
                 "command failed", "compilation failed", "failed with"]
EDIT_WORDS = ["apply_patch", "edit", "write", "patch"]
# Members that hold the patch or diff a tool applied.
PATCH_MEMBERS = ["patch", "diff"]
ERROR_LINE_WORDS = ["error", "failed", "exception", "traceback", "denied", "timeout", "network"]
STOP_VARIANTS = [
    ("gaveUp", ["manual intervention", "gave up", "cannot make progress", "need to stop", "out of options"]),
    ("blocked", ["blocked", "cannot continue", "can't continue", "could not fix", "couldn't fix", "still failing",
                 "unable to fix"]),
    ("needsUser", ["confirm", "choose", "which option", "provide", "need your input", "needs user input",
                   "grant permission", "allow", "approve"]),
    ("success", ["done", "fixed", "implemented", "build succeeded", "tests passed", "successfully", "complete",
                 "completed"]),
]
FAILURE_LEVEL_TWO = ["buildFailed", "testsFailed", "timeout", "permissionDenied", "networkError"]
FAST_COOLDOWN_VARIANTS = ["buildFailed", "testsFailed", "repeatedFailure", "panicDelete"]
JSON_WHITESPACE = " \t\n\r"


class JsonSettings:
    # What the parser asks of the json package's decoder, with its defaults.
    strict = True
    object_hook = None
    object_pairs_hook = None
    parse_float = float
    parse_int = int
    parse_constant = {"NaN": float("nan"), "Infinity": float("inf"), "-Infinity": float("-inf")}.__getitem__
    memo = {}


scan_json = make_scanner(JsonSettings())
# The json package's defaults: ASCII output, ", " between members and ": " after names.
encode_json = make_encoder(None, None, encode_basestring_ascii, None, ": ", ", ", False, False, True)


def json_loads(text):
    # One JSON value with nothing but white space around it; anything else raises.
    start = len(text) - len(text.lstrip(JSON_WHITESPACE))
    value, end = scan_json(text, start)
    if text[end:].strip(JSON_WHITESPACE):
        raise ValueError("extra data")
    return value


def json_dumps(value):
    return "".join(encode_json(value, 0))


def read_payload(fd):
    # The payload as text, and whether it was read whole. The run's alarm is set to the end of the reading
    # time meanwhile, so a writer that never finishes costs only that.
    chunks = []
    size = 0
    whole = False
    try:
        arm(min(START + READ_SECONDS, DEADLINE))
        while True:
            data = os.read(fd, 1024 * 1024)
            if not data:
                whole = size < MAX_PAYLOAD_BYTES
                break
            if size < MAX_PAYLOAD_BYTES:
                chunks.append(data[:MAX_PAYLOAD_BYTES - size])
                size += len(chunks[-1])
    except (Expired, OSError):
        pass
    finally:
        arm(DEADLINE)
    return b"".join(chunks).decode("utf-8", errors="ignore"), whole


def load_json(raw):
    if not raw.strip():
        return {}
    try:
        return json_loads(raw)
    except Exception:
        return {}


def skip_json_whitespace(text, at):
    while text[at:at + 1] in (" ", "\t", "\n", "\r"):
        at += 1
    return at


def salvaged_payload(raw):
    # The members classification needs, read where they stand in the text, each value parsed on its own:
    # for a payload too long to parse in time, or cut short, which no longer parses.
    payload = {}
    for name in SALVAGED_MEMBERS:
        quoted = json_dumps(name)
        at = raw.find(quoted)
        for _ in range(8):
            if at < 0:
                break
            colon = skip_json_whitespace(raw, at + len(quoted))
            if raw[colon:colon + 1] == ":":
                try:
                    payload[name] = scan_json(raw, skip_json_whitespace(raw, colon + 1))[0]
                except Exception:
                    pass
                break
            at = raw.find(quoted, at + 1)
    return payload


def bounded(text, limit=SCAN_CHARS):
    # The beginning and the end of a long text, joined by a line feed.
    if len(text) <= limit:
        return text
    half = limit // 2
    return text[:half] + "\n" + text[-half:]


def walk(value):
    # Iterative, so a deeply nested payload cannot exhaust the interpreter's stack; bounded like the texts.
    pending = [value]
    count = 0
    while pending and count < MAX_TEXTS:
        item = pending.pop()
        if isinstance(item, dict):
            for name, member in reversed(list(item.items())):
                pending.append(member)
                pending.append(name)
        elif isinstance(item, list):
            pending.extend(reversed(item))
        elif item is not None:
            count += 1
            yield bounded(str(item))


def combined_text(payload, raw):
    texts = list(walk(payload))
    if raw:
        texts.append(bounded(raw))
    return bounded("\n".join(texts), COMBINED_CHARS)


def first_value(value, names):
    wanted = [name.lower() for name in names]
    if isinstance(value, dict):
        for name, member in value.items():
            if name.lower() in wanted and member is not None:
                return member
        for member in value.values():
            found = first_value(member, names)
            if found is not None:
                return found
    elif isinstance(value, list):
        for element in value:
            found = first_value(element, names)
            if found is not None:
                return found
    return None


def collapsed(text):
    # Every run of white space as one space, trimmed.
    return " ".join(text.split())


def short(value, limit=160):
    if not value:
        return ""
    text = str(value).lstrip()
    # The first `limit` characters come from the text's beginning unless white space fills most of it.
    head = collapsed(text[:limit * 8])
    return (head if len(head) > limit else collapsed(text))[:limit]


def has_any(text, words):
    return any(word in text for word in words)


def first_line_with(text, words):
    # The first line of `text` whose lower-cased form contains one of `words`, found by searching the
    # whole lower-cased text rather than line by line; `None` when there is none.
    lowered = text.lower()
    if len(lowered) != len(text):
        # A character whose lower case is longer shifts the positions: line by line, as defined.
        for line in text.split("\n"):
            if has_any(line.lower(), words):
                return line
        return None
    found = [at for at in (lowered.find(word) for word in words) if at >= 0]
    if not found:
        return None
    at = min(found)
    start = text.rfind("\n", 0, at) + 1
    end = text.find("\n", at)
    return text[start:] if end < 0 else text[start:end]


def first_integer(text):
    # The first optionally signed run of digits, as a regular expression search for -?[0-9]+ finds it.
    found = [at for at in (text.find(digit) for digit in "0123456789") if at >= 0]
    if not found:
        return None
    index = min(found)
    end = index
    # int() refuses more than 4300 digits; no exit code comes near that.
    while end < len(text) and end - index < 4000 and "0" <= text[end] <= "9":
        end += 1
    start = index - 1 if index > 0 and text[index - 1] == "-" else index
    return int(text[start:end])


def tool_name(payload, text):
    name = short(first_value(payload, ["toolName", "tool_name", "tool", "name"]), 60)
    if name:
        return name
    lowered = text.lower()
    if "apply_patch" in lowered:
        return "apply_patch"
    if has_any(lowered, ["bash", "shell", "command"]):
        return "Bash"
    return ""


COMMAND_MEMBERS = ["command", "cmd", "argv", "args", "input"]


def command_of(value):
    # A command found in the payload, whole, as text.
    if isinstance(value, list):
        return " ".join(str(element) for element in value)
    if isinstance(value, dict):
        return str(first_value(value, ["command", "cmd"]) or value)
    return str(value) if value else ""


def command_value(payload):
    return command_of(first_value(payload, COMMAND_MEMBERS))


def command_text(payload, text):
    value = first_value(payload, COMMAND_MEMBERS)
    command = short(command_of(value), 240)
    if command or isinstance(value, (list, dict)):
        return command
    line = first_line_with(text, BUILD_KEYWORDS + TEST_KEYWORDS)
    return short(line, 240) if line is not None else ""


def normalized_command(command):
    return collapsed(command.lower())[:180]


def integer_or_none(value):
    if isinstance(value, bool):
        return int(value)
    if isinstance(value, int):
        return value
    return None


def line_start_before(fd, end):
    # Where the line that holds offset `end` begins, looking back at most TRANSCRIPT_LINE_BYTES.
    at = end
    while at > 0 and end - at < TRANSCRIPT_LINE_BYTES:
        step = min(at, 1024 * 1024)
        os.lseek(fd, at - step, os.SEEK_SET)
        newline = os.read(fd, step).rfind(b"\n")
        if newline >= 0:
            return at - step + newline + 1
        at -= step
    return at if at == 0 else None


def code_of_long_record(fd, tail_start, fragment, call):
    # A record longer than the tail: its end is the tail's first fragment, its beginning lies before the
    # tail. The item's id and kind stand at one of the two ends, around the long output.
    start = line_start_before(fd, tail_start)
    if start is None:
        return None
    os.lseek(fd, start, os.SEEK_SET)
    ends = os.read(fd, 64 * 1024) + b"\n" + fragment[-64 * 1024:]
    if b'"type":"item_completed"' not in ends or b'"id":' + json_dumps(call).encode("utf-8") not in ends:
        return None
    at = fragment.rfind(b'"exit_code":')
    if at < 0:
        return None
    digits = fragment[at + len(b'"exit_code":'):at + len(b'"exit_code":') + 24].decode("ascii", errors="ignore")
    try:
        return integer_or_none(scan_json(digits.lstrip(JSON_WHITESPACE), 0)[0])
    except Exception:
        return None


def recorded_exit_code(payload):
    # The agent hands a shell command's output to the hook as plain text; its exit code is in the session
    # transcript, on the completed item whose id is the call's. Only the transcript's tail is read (and the
    # beginning of a record longer than it), and only a regular file is opened, so a strange path can
    # neither hold the hook up nor fail it.
    if not isinstance(payload, dict):
        return None
    path = payload.get("transcript_path")
    call = payload.get("tool_use_id")
    if not isinstance(path, str) or not isinstance(call, str) or not call:
        return None
    import stat

    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except (OSError, ValueError):
        # A path holding a NUL or a lone surrogate names no file.
        return None
    try:
        status = os.fstat(fd)
        if not stat.S_ISREG(status.st_mode):
            return None
        tail_start = max(0, status.st_size - TRANSCRIPT_TAIL_BYTES)
        os.lseek(fd, tail_start, os.SEEK_SET)
        tail = os.read(fd, TRANSCRIPT_TAIL_BYTES)
        lines = tail.split(b"\n")
        code = code_in_lines(lines[1:] if tail_start > 0 else lines, call)
        if code is None and tail_start > 0:
            code = code_of_long_record(fd, tail_start, lines[0], call)
        return code
    except OSError:
        return None
    finally:
        os.close(fd)


def code_in_lines(lines, call):
    needle = json_dumps(call).encode("utf-8")
    for line in reversed(lines):
        if needle not in line:
            continue
        try:
            record = json_loads(line.decode("utf-8"))
            item = record["payload"]["item"]
        except Exception:
            continue
        if isinstance(item, dict) and item.get("id") == call:
            code = integer_or_none(item.get("exit_code"))
            if code is not None:
                return code
    return None


def exit_code(payload, text):
    value = first_value(payload, ["exitCode", "exit_code", "status", "returnCode", "return_code"])
    code = integer_or_none(value)
    if code is not None:
        return code
    if isinstance(value, str):
        code = first_integer(value)
        if code is not None:
            return code
    code = recorded_exit_code(payload)
    if code is not None:
        return code
    lowered = text.lower()
    if has_any(lowered, ["exit code 0", "exitcode 0", "exit_code 0"]):
        return 0
    for marker in ["exit code ", "exitcode ", "exit_code "]:
        index = lowered.find(marker)
        if index >= 0:
            start = index + len(marker)
            code = first_integer(lowered[start:start + 8])
            if code is not None:
                return code
    return None


def is_success(code, text):
    if code is not None:
        return code == 0
    return has_any(text.lower(), SUCCESS_WORDS)


def is_failure(code, text):
    if code is not None:
        return code != 0
    return has_any(text.lower(), FAILURE_WORDS)


def patch_text(payload, raw):
    # The patch or diff the tool applied: the command it ran (an apply_patch command carries its patch)
    # and members that hold a patch or diff. Never its output, where a listing or a log has lines of its own.
    if not isinstance(payload, (dict, list)) or not payload:
        return raw
    texts = [command_value(payload)]
    patch = first_value(payload, PATCH_MEMBERS)
    if patch is not None:
        texts.extend(walk(patch))
    return "\n".join(texts)


def deletion_count(payload, patch):
    count = integer_or_none(first_value(payload, ["deletedLines", "deleted_lines", "removedLines", "removed_lines"]))
    if count is not None:
        return count
    # Lines that begin with one hyphen and then any other character, a line feed included, as the pattern
    # (?m)^-[^-] counts them: every line start followed by "-", less those followed by "--", less a final
    # "-" that nothing follows.
    starts = int(patch.startswith("-")) + patch.count("\n-")
    doubled = int(patch.startswith("--")) + patch.count("\n--")
    unfinished = int(patch == "-" or patch.endswith("\n-"))
    return starts - doubled - unfinished


def is_edit_tool(tool, command):
    # By the tool's name or the command it ran, never by words in what it printed.
    return has_any(tool.lower(), EDIT_WORDS) or "apply_patch" in command.lower()


def sha256_hex(data):
    # The interpreter's own SHA-256, loaded only for failures: hashlib would load OpenSSL first, which costs
    # more than the rest of the run.
    try:
        from _sha256 import sha256
    except ImportError:
        from hashlib import sha256
    return sha256(data).hexdigest()


def error_lines(text, limit):
    # The first `limit` lines whose lower-cased form contains an error word, each cut by `short`.
    lines = []
    rest = text
    while len(lines) < limit:
        line = first_line_with(rest, ERROR_LINE_WORDS)
        if line is None:
            break
        lines.append(short(line, 180))
        end = rest.find(line) + len(line) + 1
        rest = rest[end:]
    return lines


def error_signature(command, text):
    lines = error_lines(text, 8)
    evidence = "\n".join(lines) if lines else short(text, 600)
    signed = normalized_command(command) + "|" + evidence
    return sha256_hex(signed.encode("utf-8", errors="surrogatepass"))


def state_lock():
    # Concurrent agent sessions serialise their read-modify-write of the state on the folder; a holder that
    # hangs only costs the wait, after which the run goes on unlocked (writes stay atomic either way).
    import fcntl

    try:
        os.makedirs(APP_SUPPORT, mode=0o700, exist_ok=True)
        fd = os.open(APP_SUPPORT, os.O_RDONLY | os.O_DIRECTORY)
    except OSError:
        return None
    # Waiting leaves the send its full time within the run's deadline.
    deadline = min(time.monotonic() + LOCK_WAIT_SECONDS, DEADLINE - SEND_DEADLINE_SECONDS)
    while True:
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return fd
        except BlockingIOError:
            if time.monotonic() >= deadline:
                return fd
            time.sleep(0.005)
        except OSError:
            return fd


def load_state():
    try:
        with open(STATE_PATH, "r", encoding="utf-8") as handle:
            state = json_loads(handle.read())
    except Exception:
        return {}
    return state if isinstance(state, dict) else {}


def save_state(state):
    write_atomically(STATE_PATH, json_dumps(state).encode("utf-8", errors="surrogatepass"))


def stored_number(state, key):
    value = state.get(key)
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return 0
    return value


def level_for_variant(variant, repeat_count=0):
    if variant == "panicDelete":
        return 3
    if variant == "repeatedFailure":
        return min(max(repeat_count, 2), 3)
    if variant in FAILURE_LEVEL_TWO:
        return 2
    return 1


def reaction(event, variant, level, tool, summary):
    return {
        "event": event,
        "variant": variant,
        "level": level,
        "hook": event,
        "toolName": short(tool, 60),
        "summary": short(summary, 160),
    }


def classify_stop(message):
    lowered = message.lower()
    for variant, words in STOP_VARIANTS:
        if has_any(lowered, words):
            return variant
    return "idle"


def assistant_message(payload, raw):
    message = short(first_value(payload, ["last_assistant_message", "lastAssistantMessage", "assistant_message",
                                          "message"]), 800)
    return message or short(raw, 800)


def classify_failure(event, tool, command, text, state):
    signature = error_signature(command, text)
    normalized = normalized_command(command)
    repeat_count = 1
    if state.get("lastErrorHash") == signature and state.get("lastNormalizedCommand") == normalized:
        repeat_count = int(stored_number(state, "repeatCount")) + 1
    state["lastNormalizedCommand"] = normalized
    state["lastErrorHash"] = signature
    state["repeatCount"] = repeat_count
    if repeat_count >= 2:
        return reaction(event, "repeatedFailure", level_for_variant("repeatedFailure", repeat_count), tool,
                        command or "same error repeated")
    lowered = text.lower()
    lowered_command = command.lower()
    if has_any(lowered, PERMISSION_TOKENS):
        variant, shown = "permissionDenied", "permission denied"
    elif has_any(lowered, TIMEOUT_TOKENS):
        variant, shown = "timeout", "timed out"
    elif has_any(lowered, NETWORK_TOKENS):
        variant, shown = "networkError", "network error"
    elif has_any(lowered_command, TEST_KEYWORDS):
        variant, shown = "testsFailed", "tests failed"
    elif has_any(lowered_command, BUILD_KEYWORDS):
        variant, shown = "buildFailed", "build failed"
    else:
        variant, shown = "genericFailure", "tool failed"
    return reaction(event, variant, level_for_variant(variant), tool, command or shown)


def classify_post_tool(event, payload, raw, state):
    text = combined_text(payload, raw)
    tool = tool_name(payload, text)
    command = command_text(payload, text)
    if is_edit_tool(tool, command) and deletion_count(payload, patch_text(payload, raw)) >= 80:
        return reaction(event, "panicDelete", 3, tool, "large deletion detected")
    code = exit_code(payload, text)
    if is_success(code, text):
        state["repeatCount"] = 0
        state["lastNormalizedCommand"] = normalized_command(command)
        return reaction(event, "success", 1, tool, command or "tool succeeded")
    if not is_failure(code, text):
        return None
    return classify_failure(event, tool, command, text, state)


def classify(event, payload, raw, state):
    # What classification learns is kept in `state`; the caller saves it.
    if event in FIXED_EVENTS:
        variant, summary = FIXED_EVENTS[event]
        return reaction(event, variant, 1, "", summary)
    if event == "PermissionRequest":
        return reaction(event, "permission", 1, tool_name(payload, combined_text(payload, raw)),
                        "permission requested")
    if event == "Stop":
        variant = classify_stop(assistant_message(payload, raw))
        return reaction(event, variant, level_for_variant(variant), "", variant)
    if event == "PreToolUse":
        text = combined_text(payload, raw)
        return reaction(event, "toolStart", 1, tool_name(payload, text), command_text(payload, text) or "tool started")
    if event == "PostToolUse":
        return classify_post_tool(event, payload, raw, state)
    return None


def should_send(item, state):
    # `state` holds what classification stored; the lock keeps other runs from changing the file meanwhile.
    now = time.time()
    key = "lastSent:" + item["event"] + ":" + item["variant"]
    cooldown = 0.75 if item["variant"] in FAST_COOLDOWN_VARIANTS else 1.0
    if now - stored_number(state, key) < cooldown:
        return False
    state[key] = now
    state["lastReactionTimestamp"] = now
    return True


def send(item):
    # A plain HTTP/1.1 request on a socket to the loopback address: no configured proxy can see it (an HTTP
    # client library would honour one), and no library beyond the socket itself is loaded. The limit holds
    # for the whole exchange, so a peer that trickles its reply cannot hold the agent up.
    import _socket

    deadline = min(time.monotonic() + SEND_DEADLINE_SECONDS, DEADLINE)
    body = json_dumps(item).encode("utf-8")
    request = ("POST /reaction HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/json\r\n"
               "Content-Length: %d\r\nConnection: close\r\n\r\n" % (PORT, len(body))).encode("ascii")
    connection = _socket.socket(_socket.AF_INET, _socket.SOCK_STREAM)
    try:
        connection.settimeout(max(deadline - time.monotonic(), 0.001))
        connection.connect(("127.0.0.1", PORT))
        connection.settimeout(max(deadline - time.monotonic(), 0.001))
        connection.sendall(request + body)
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                break
            connection.settimeout(remaining)
            if not connection.recv(4096):
                break
    except Exception:
        pass
    finally:
        connection.close()


def main():
    # The payload arrives on the descriptor named by the first argument; the event name follows it.
    event = sys.argv[2] if len(sys.argv) > 2 else ""
    # Read for every event, so the agent's write always completes.
    raw, whole = read_payload(int(sys.argv[1])) if len(sys.argv) > 1 else ("", True)
    if event in FIXED_EVENTS:
        raw, payload = "", {}
    elif whole and len(raw) <= PARSE_CHARS:
        payload = load_json(raw)
    else:
        payload = salvaged_payload(raw)
    # Parsing is bounded by the default limit; walking what it accepted needs a little more.
    sys.setrecursionlimit(10000)
    lock = state_lock()
    try:
        state = load_state()
        before = dict(state)
        item = classify(event, payload, raw, state)
        allowed = item is not None and should_send(item, state)
        if state != before:
            save_state(state)
    finally:
        if lock is not None:
            os.close(lock)
    if allowed:
        send(item)
'''


def program_cache_path():
    cache_home = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(cache_home, "Bonkly", "codex-hook-program")


# The cache file: the SHA-256 digest of the rest, then the marshalled interpreter version, program text and
# compiled program.
DIGEST_BYTES = 32
MAX_CACHE_BYTES = 4 * 1024 * 1024


def sha256_digest(data):
    from _sha256 import sha256

    return sha256(data).digest()


def cached_program(path):
    # Only a regular file of the user's own that nobody else may change, and whose stored digest matches
    # its bytes, is unmarshalled: damaged bytecode can crash the interpreter or make it loop. Opened
    # without blocking, so a pipe at the path cannot hold the run up. Anything else gives nothing.
    import marshal
    import stat

    fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC)
    try:
        status = os.fstat(fd)
        if not stat.S_ISREG(status.st_mode) or status.st_uid != os.getuid() or status.st_mode & 0o022:
            return None
        if status.st_size > MAX_CACHE_BYTES:
            return None
        data = os.read(fd, status.st_size + 1)
    finally:
        os.close(fd)
    body = data[DIGEST_BYTES:]
    if len(data) != status.st_size or sha256_digest(body) != data[:DIGEST_BYTES]:
        return None
    version, text, code = marshal.loads(body)
    if version != sys.version or text != PROGRAM or not isinstance(code, type(cached_program.__code__)):
        return None
    return code


def discard(path):
    try:
        os.unlink(path)
    except IsADirectoryError:
        try:
            os.rmdir(path)
        except OSError:
            pass
    except OSError:
        pass


def store_program(path, code):
    import marshal

    body = marshal.dumps((sys.version, PROGRAM, code))
    write_atomically(path, sha256_digest(body) + body)


def compiled_program():
    # A cache that cannot be used, whatever is wrong with it, is removed and replaced by a sound one.
    path = program_cache_path()
    try:
        code = cached_program(path)
    except Exception:
        code = None
    if code is None:
        discard(path)
        code = compile(PROGRAM, "bonkly-codex-hook", "exec")
        store_program(path, code)
    return code


if __name__ == "__main__":
    try:
        _signal.signal(_signal.SIGALRM, expire)
        for number in (_signal.SIGHUP, _signal.SIGINT, _signal.SIGTERM):
            _signal.signal(number, stop)
        arm(DEADLINE)
        exec(compiled_program())
        main()
    except BaseException:
        pass
    sys.exit(0)
BONKLY_HOOK_PROGRAM
