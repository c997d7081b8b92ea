#!/usr/bin/env python3
"""East const: `T const x`, `T const& x`, `std::size_t const n`, never `const T`.

clang-format's QualifierAlignment moves `const` past built-in types and before `&` and `*`,
but leaves `const std::size_t n = ...` and `const Foo foo(...)` as they are, so this
finds (and with --fix moves) the `const` that stands before the type it qualifies. Files
are read with clang's own lexer (`clang -Xclang -dump-raw-tokens`), so strings, comments,
`constexpr`, `const_cast` and a member function's `const` are told apart exactly.

A `const` is west when the token before it cannot end a type: `static const T`,
`(const T`, `, const T`, `template <...> const T`, `<const T`, `= const T`, a statement's
start. After a type name, a built-in type, `auto`, `*`, a template's closing `>` or a
member function's `)` it is east.

Usage: scripts/east-const.py [--fix] FILE...  (exit 1 when a west const is found and not
fixed; --fix rewrites the files in place: format them with clang-format afterwards)
"""
import concurrent.futures
import os
import re
import subprocess
import sys

CLANG = os.environ.get("WENDALE_CLANG", "clang++")
BUILTIN = {
    "auto", "bool", "char", "char8_t", "char16_t", "char32_t", "double", "float", "int", "long", "short",
    "signed", "unsigned", "void", "wchar_t",
}
# Keywords that can stand right after a type name in a declaration, never being one.
NOT_A_TYPE = {
    "alignas", "asm", "break", "case", "catch", "class", "const", "consteval", "constexpr", "constinit",
    "continue", "co_return", "default", "delete", "do", "else", "enum", "explicit", "export", "extern",
    "for", "friend", "goto", "if", "inline", "mutable", "namespace", "new", "noexcept", "operator",
    "private", "protected", "public", "register", "return", "sizeof", "static", "static_assert", "struct",
    "switch", "template", "thread_local", "throw", "try", "typedef", "typename", "union", "using", "virtual",
    "volatile", "while",
}


class Token:
    __slots__ = ("kind", "text", "offset")

    def __init__(self, kind, text, offset):
        self.kind, self.text, self.offset = kind, text, offset


def tokens_of(path, source):
    """The file's tokens, comments and white space left out, each with its byte offset."""
    lexed = subprocess.run(
        [CLANG, "-Xclang", "-dump-raw-tokens", "-fsyntax-only", "-x", "c++", "-std=c++17", path],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    dump = lexed.stderr.decode("utf-8", "replace")
    if lexed.returncode != 0 or (source.strip() and not dump):
        raise RuntimeError(f"{path}: {CLANG} could not read it: {dump[:500]}")
    lines = source.split(b"\n")
    starts = [0]
    for line in lines:
        starts.append(starts[-1] + len(line) + 1)
    # Each record: kind 'text'<TAB>[flags]<TAB>Loc=<path:line:column>; a text may hold quotes
    # and new lines, so a record ends only at its location.
    record = re.compile(r"(\w+) '(.*?)'\t[^\t\n]*\tLoc=<" + re.escape(path) + r":(\d+):(\d+)>\n", re.S)
    result = []
    at = 0
    while True:
        match = record.match(dump, at)
        if not match:
            break
        at = match.end()
        kind, text = match.group(1), match.group(2)
        if kind in ("unknown", "comment") and not text.strip(" \t\n\r\\"):
            continue
        if kind == "comment":
            continue
        offset = starts[int(match.group(3)) - 1] + int(match.group(4)) - 1
        result.append(Token(kind, text, offset))
    if at != len(dump) and dump[at:].strip():
        raise RuntimeError(f"{path}: could not read clang's token dump from: {dump[at:at + 200]!r}")
    return result


def matching_open(tokens, close):
    """Index of the `<` that the `>` at `close` ends, or None."""
    depth = 0
    for i in range(close, -1, -1):
        text = tokens[i].text
        if text in (">", ">>"):
            depth += len(text)
        elif text == "<":
            depth -= 1
            if depth == 0:
                return i
        elif text in (";", "{", "}"):
            return None
    return None


def ends_type(tokens, i):
    """Whether the token at i can be the last token of a type that a `const` after it qualifies."""
    token = tokens[i]
    if token.kind == "raw_identifier":
        return token.text in BUILTIN or token.text not in NOT_A_TYPE
    if token.text in ("*", ")"):
        return True
    if token.text in (">", ">>"):
        opening = matching_open(tokens, i)
        # `template <typename T> const T& F()`: the `>` ends a template's parameter list.
        return opening is None or opening == 0 or tokens[opening - 1].text != "template"
    return False


def type_end(tokens, j):
    """Index just past the type that starts at j (`std::vector<int>`, `unsigned long`,
    `typename T::Value`, `decltype(x)`), or None when no type starts there."""
    n = len(tokens)
    if j < n and tokens[j].text == "typename":
        j += 1
    if j < n and tokens[j].text in BUILTIN:
        while j < n and tokens[j].text in BUILTIN:
            j += 1
        return j
    if j < n and tokens[j].text == "decltype":
        return skip_brackets(tokens, j + 1, "(", ")")
    if j < n and tokens[j].text == "::":
        j += 1
    while True:
        if j < n and tokens[j].text == "template":
            j += 1
        if j >= n or tokens[j].kind != "raw_identifier" or tokens[j].text in NOT_A_TYPE:
            return None
        j += 1
        if j < n and tokens[j].text == "<":
            j = skip_brackets(tokens, j, "<", ">")
            if j is None:
                return None
        if j < n and tokens[j].text == "::":
            j += 1
            continue
        return j


def skip_brackets(tokens, j, opening, closing):
    if j >= len(tokens) or tokens[j].text != opening:
        return None
    depth = 0
    for k in range(j, len(tokens)):
        text = tokens[k].text
        if text == opening or (opening == "<" and text == "("):
            depth += 1
        elif text == closing or (opening == "<" and text == ")"):
            depth -= 1
        elif opening == "<" and text == ">>":
            depth -= 2
        if depth <= 0:
            return k + 1
    return None


def follows_type(token):
    if token.kind == "raw_identifier":
        return token.text not in NOT_A_TYPE or token.text in ("const", "volatile", "operator")
    return token.text in ("*", "&", "&&", "...", "(", ")", ",", ">", ">>")


def west_consts(tokens):
    """(index of the `const`, index past the type it stands before) for each west const."""
    found = []
    for i, token in enumerate(tokens):
        if token.text != "const" or token.kind != "raw_identifier":
            continue
        if i > 0 and ends_type(tokens, i - 1):
            continue
        end = type_end(tokens, i + 1)
        # What follows a type: a declarator (`x`, `*`, `&`, `...`, `(*f)`) or the end of a
        # type-id (`)`, `,`, `>`); not `[`, `=`, `;` or `{`, which follow a name: in
        # `struct {...} const cases[]` the `const` is east of the struct, and so it is in
        # `struct {...} const scope(arguments)`, where a name and its arguments follow it.
        if end is None or end >= len(tokens) or not follows_type(tokens[end]):
            continue
        if i > 0 and tokens[i - 1].text == "}" and tokens[end].text == "(" and end == i + 2:
            continue
        found.append((i, end))
    return found


def line_column(source, offset):
    line = source.count(b"\n", 0, offset) + 1
    return line, offset - (source.rfind(b"\n", 0, offset) + 1) + 1


def may_hold_a_west_const(source):
    """False when no `const` of the file's text can be west, whatever its comments and
    strings: then clang's lexer need not read it."""
    text = source.decode("utf-8", "replace")
    for match in re.finditer(r"\bconst\b", text):
        before = text[:match.start()].rstrip()
        # At a line's start a comment may stand before it.
        if not before or "\n" in text[len(before):match.start()]:
            return True
        if before[-1] not in "*)" and not (before[-1].isalnum() or before[-1] == "_"):
            return True
        word = re.search(r"\w+$", before)
        if word and word.group() in NOT_A_TYPE:
            return True
    return False


def check(path, fix):
    with open(path, "rb") as file:
        source = file.read()
    if not may_hold_a_west_const(source):
        return []
    tokens = tokens_of(path, source)
    found = west_consts(tokens)
    if not found:
        return []
    if not fix:
        report = []
        for i, end in found:
            line, column = line_column(source, tokens[i].offset)
            last = tokens[end - 1]
            text = source[tokens[i].offset:last.offset + len(last.text.encode())].decode()
            report.append(f"{path}:{line}:{column}: west const: `{text}`")
        return report
    # From the end, so that earlier offsets stay good: `const T` becomes `T const`.
    edited = source
    for i, end in reversed(found):
        start = tokens[i].offset
        after = tokens[i + 1].offset
        last = tokens[end - 1]
        stop = last.offset + len(last.text.encode())
        edited = edited[:start] + edited[after:stop] + b" const" + edited[stop:]
    with open(path, "wb") as file:
        file.write(edited)
    return []


def main(arguments):
    fix = "--fix" in arguments
    paths = [a for a in arguments if a != "--fix"]
    status = 0
    jobs = int(os.environ.get("WENDALE_JOBS") or os.cpu_count())
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for report in pool.map(lambda p: check(p, fix), paths):
            for line in report:
                print(line)
                status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
