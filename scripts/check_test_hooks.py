#!/usr/bin/env python3
"""Finds calls, in shipped code, of functions that exist for tests (their names end in ForTesting).

A line-based pattern cannot tell `    Foo::resetForTesting();` (a call) from `    static void resetForTesting();` (a
declaration), so the source is read as tokens, with comments and literals removed. A name followed by "(" is a
declaration or definition when everything between the start of its statement and the name is a type: specifiers,
names, "::", template arguments, "*" and "&". Anything else before it (nothing at all, "=", "(", "return", an
operator) makes it a call. The body of a function that exists for tests may call others of its kind: a reset for
tests resets its parts.

Usage: check_test_hooks.py [files...]   (no files: the shipped files git knows of)
"""
import re
import subprocess
import sys

HOOK_SUFFIX = "ForTesting"

# Where the code of a statement begins: what comes before it belongs to another statement.
STATEMENT_BOUNDARIES = {";", "{", "}", ":"}
# Keywords that begin an expression: a name after them is used, never declared.
EXPRESSION_KEYWORDS = {
    "return", "co_return", "co_yield", "co_await", "throw", "else", "do", "case", "goto", "new", "delete",
    "sizeof", "alignof", "decltype", "noexcept", "typeid", "and", "or", "not", "xor", "bitand", "bitor", "compl",
    "if", "while", "for", "switch",
}
# A declaration's type may be preceded by these; they are not the type itself.
SPECIFIERS = {
    "static", "inline", "virtual", "constexpr", "consteval", "constinit", "friend", "explicit", "extern",
    "const", "volatile", "mutable", "typename", "template", "thread_local", "register", "public", "private",
    "protected",
}

TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<line_comment>//[^\n]*)
  | (?P<block_comment>/\*.*?\*/)
  | (?P<raw_string>R"(?P<delim>[^()\\\s]{0,16})\(.*?\)(?P=delim)")
  | (?P<string>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*')
  | (?P<name>[A-Za-z_]\w*)
  | (?P<number>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<punct>::|->|&&|\|\||<<=|>>=|\[\[|\]\]|[-+*/%^&|!=<>]=?|[(){}\[\];:,.?~#\\])
  | (?P<other>.)
""", re.VERBOSE | re.DOTALL)


def tokens(text):
    """The code's tokens as (kind, text, line). Comments leave nothing, literals a placeholder, and a preprocessor
    directive is fenced by statement ends, since it is a statement of its own as far as this check cares."""
    line = 1
    at_line_start = True
    in_directive = False
    continued = False
    for match in TOKEN.finditer(text):
        kind = "raw_string" if match.lastgroup == "delim" else match.lastgroup
        value = match.group()
        if value == "\\":
            continued = True  # a directive goes on on the next line
        elif kind not in ("space", "line_comment", "block_comment"):
            continued = False
            if value == "#" and at_line_start:
                in_directive = True
                yield ("punct", ";", line)
            if kind in ("string", "raw_string", "char", "number"):
                yield ("literal", "0", line)
            else:
                yield (kind, value, line)
            at_line_start = False
        newlines = value.count("\n")
        if newlines:
            if kind == "space":
                if in_directive and not continued:
                    in_directive = False
                    yield ("punct", ";", line)
                continued = False
                at_line_start = True
            line += newlines
    yield ("punct", ";", line)


def is_type_prefix(prefix):
    """True when the tokens before a name are the return type (with specifiers) of a declaration."""
    angle_depth = 0
    in_attribute = False
    saw_type = False
    for kind, value, _ in prefix:
        if in_attribute:
            in_attribute = value != "]]"
        elif value == "[[":
            in_attribute = True
        elif angle_depth > 0 and value not in ("<", ">"):
            pass  # template arguments may hold names, numbers, commas and parentheses
        elif kind == "name":
            if value in EXPRESSION_KEYWORDS:
                return False
            if value not in SPECIFIERS:
                saw_type = True
        elif value == "<":
            angle_depth += 1
        elif value == ">":
            angle_depth -= 1
            if angle_depth < 0:
                return False
        elif value not in ("::", "*", "&", "&&"):
            return False
    if not saw_type or angle_depth != 0 or in_attribute:
        return False
    last_kind, last_value, _ = prefix[-1]
    return last_kind == "name" or last_value in (">", "*", "&", "&&", "]]")


def qualified_start(toks, index):
    """The index where the qualified name ending at toks[index] begins (`a::b::cForTesting` -> index of a)."""
    start = index
    while start >= 2 and toks[start - 1][1] == "::" and toks[start - 2][0] == "name":
        start -= 2
    if start >= 1 and toks[start - 1][1] == "::":
        start -= 1  # a leading "::" (the global namespace)
    return start


def statement_prefix(toks, start):
    """The tokens between the beginning of the statement and toks[start]."""
    begin = start
    while begin > 0 and toks[begin - 1][1] not in STATEMENT_BOUNDARIES:
        begin -= 1
    prefix = toks[begin:start]
    return prefix


def matching_close(toks, open_index):
    """The index of the bracket that closes toks[open_index] ("(" or "{"), or len(toks) when it never closes."""
    opening = toks[open_index][1]
    closing = {"(": ")", "{": "}"}[opening]
    depth = 0
    for index in range(open_index, len(toks)):
        value = toks[index][1]
        if value == opening:
            depth += 1
        elif value == closing:
            depth -= 1
            if depth == 0:
                return index
    return len(toks)


def definition_body(toks, close_paren):
    """For a declaration whose parameter list closes at close_paren, the span of its body, or None."""
    index = close_paren + 1
    while index < len(toks):
        value = toks[index][1]
        if value == "{":
            return index, matching_close(toks, index)
        if value in (";", "="):  # a declaration, "= default" or "= delete"
            return None
        if value == "(":  # noexcept(...), a trailing decltype(...)
            index = matching_close(toks, index) + 1
            continue
        index += 1
    return None


def calls_in(text):
    """The line numbers (with the hook's name) of every call of a ForTesting function in a source text."""
    toks = list(tokens(text))
    found = []
    index = 0
    skip_until = -1
    while index < len(toks):
        kind, value, line = toks[index]
        is_hook = kind == "name" and value.endswith(HOOK_SUFFIX) and index + 1 < len(toks) and toks[index + 1][1] == "("
        if is_hook and index > skip_until:
            start = qualified_start(toks, index)
            prefix = statement_prefix(toks, start)
            if is_type_prefix(prefix):
                body = definition_body(toks, matching_close(toks, index + 1))
                if body is not None:
                    skip_until = body[1]
            else:
                found.append((line, value))
        index += 1
    return found


def shipped_files():
    listed = subprocess.run(
        ["git", "ls-files", "-z", "--", "*.cpp", "*.h", ":!*/tests/*", ":!testing/*", ":!fuzz/*", ":!bench/*",
         # The headless host exists only to run tests and resets the platform's singletons between them.
         ":!platform/host/headless_host.cpp"],
        check=True, capture_output=True).stdout.decode()
    return [path for path in listed.split("\0") if path]


def main(arguments):
    paths = arguments or shipped_files()
    report = []
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as source:
            lines = source.read()
        for line, name in calls_in(lines):
            text = lines.splitlines()[line - 1].rstrip() if line <= len(lines.splitlines()) else ""
            report.append(f"{path}:{line}: {name}: {text}")
    if report:
        print("Shipped code calls functions that exist for tests only:")
        print("\n".join(report))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
