"""Reading and comparing golden files, for the end-to-end runner under Wine
and the runner of the Linux virtual machine alike."""

import difflib


def read_bytes(path):
    """The file's bytes, or b"" when there is no such file."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def lines_of(data):
    """Expectation lines of `data` (bytes) without comments ("#" to the end)
    and blank lines, their white space made single blanks."""
    out = []
    for line in data.decode("utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            out.append(" ".join(line.split()))
    return out


def shown(data):
    """Byte lines in a form that shows every byte: \\r, \\t, \\xNN, a missing last \\n."""
    return [repr(line)[2:-1] for line in data.splitlines(keepends=True)]


def diff(what, expected, actual):
    return "\n".join(difflib.unified_diff(expected, actual, "expected " + what, "actual " + what, lineterm=""))
