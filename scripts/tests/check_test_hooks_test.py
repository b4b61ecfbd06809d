#!/usr/bin/env python3
"""Planted lines for the check that shipped code calls no function meant for tests."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.dont_write_bytecode = True  # the checkout stays as git left it
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_test_hooks  # noqa: E402


def in_function(body):
    return "void shipped() {\n" + textwrap.indent(textwrap.dedent(body), "    ") + "\n}\n"


# Each planted text and the hooks it calls, in order of appearance.
CALLS = [
    ("indented qualified call", in_function("STYStylusStateHUD::resetForTesting();"), ["resetForTesting"]),
    ("indented plain call", in_function("resetForTesting();"), ["resetForTesting"]),
    ("unindented call", "void shipped() {\nresetForTesting();\n}\n", ["resetForTesting"]),
    ("call from the global namespace", in_function("::ns::RunLoop::resetForTesting();"), ["resetForTesting"]),
    ("call through a pointer", in_function("hud->resetForTesting();"), ["resetForTesting"]),
    ("call on an object", in_function("hud.resetForTesting();"), ["resetForTesting"]),
    ("call in an initialisation", in_function("auto made = makeForTesting(1);"), ["makeForTesting"]),
    ("call in a braced initialisation", in_function("std::vector<int> v{makeForTesting()};"), ["makeForTesting"]),
    ("call in a constructor argument", in_function("Foo made(makeForTesting());"), ["makeForTesting"]),
    ("call returned", in_function("return makeForTesting();"), ["makeForTesting"]),
    ("call after if", in_function("if (ready) resetForTesting();"), ["resetForTesting"]),
    ("call after else", in_function("if (ready) {} else resetForTesting();"), ["resetForTesting"]),
    ("call after a case label", in_function("switch (n) { case 1: resetForTesting(); break; }"),
     ["resetForTesting"]),
    ("call in a comparison", in_function("bool few = limit < countForTesting();"), ["countForTesting"]),
    ("call as a bare comparison", in_function("limit > countForTesting();"), ["countForTesting"]),
    ("call in a ternary", in_function("int n = ready ? 1 : countForTesting();"), ["countForTesting"]),
    ("call awaited", in_function("co_await waitForTesting();"), ["waitForTesting"]),
    ("call with a comment after", in_function("resetForTesting();  // puts the HUD back"), ["resetForTesting"]),
    ("call with a comment before", in_function("/* back to start */ Foo::resetForTesting();"),
     ["resetForTesting"]),
    ("call split over lines", in_function("Foo::\n    resetForTesting();"), ["resetForTesting"]),
    ("call inside a macro's arguments", in_function("DORVO_CHECK(checkForTesting());"), ["checkForTesting"]),
    ("call inside a macro's definition", "#define RESET_ALL() resetForTesting()\n", ["resetForTesting"]),
    ("call inside a continued macro", "#define RESET_ALL() \\\n    Foo::resetForTesting()\n", ["resetForTesting"]),
    ("call inside a lambda", in_function("run([] { resetForTesting(); });"), ["resetForTesting"]),
    ("call returned from a lambda", in_function("auto f = [&]() { return Foo::makeForTesting(); };"),
     ["makeForTesting"]),
    ("call in a member initialiser", "Foo::Foo() : bar_(makeForTesting()) {}\n", ["makeForTesting"]),
    ("call in a default argument", "void shipped(int n = countForTesting());\n", ["countForTesting"]),
    ("call after a hook's definition ends",
     "void resetAllForTesting() { partForTesting(); }\nvoid shipped() { otherForTesting(); }\n",
     ["otherForTesting"]),
    ("call after a directive", "#include <vector>\nvoid shipped() { resetForTesting(); }\n", ["resetForTesting"]),
]

# Declarations, definitions and mentions that are no call.
NO_CALLS = [
    ("static declaration", "class Hud {\npublic:\n    static void resetForTesting();\n};\n"),
    ("unindented declaration", "void resetForTesting();\n"),
    ("friend declaration", "class Hud {\n    friend void resetForTesting();\n};\n"),
    ("qualified definition", "void STYStylusStateHUD::resetForTesting() { sharedReference().reset(); }\n"),
    ("template return type", "std::vector<std::string> openItemNamesForTesting();\n"),
    ("nested template return type", "std::map<int, std::pair<int, int>> tableForTesting();\n"),
    ("default argument", "cg::ImagePtr screenImageForTesting(const ui::ScreenPtr& screen = nullptr);\n"),
    ("reference and pointer returns", "const Foo& refForTesting() const;\nFoo* ptrForTesting();\n"),
    ("attribute", "[[nodiscard]] static bool flagForTesting();\n"),
    ("template function", "template <typename T, int N = 3> static T makeForTesting();\n"),
    ("return type on its own line", "std::shared_ptr<Foo>\nmakeForTesting();\n"),
    ("definition calling its parts",
     "void resetAllForTesting() {\n    resetForTesting();\n    Foo::resetForTesting();\n}\n"),
    ("definition with noexcept", "void X::resetForTesting() noexcept(true) {\n    partForTesting();\n}\n"),
    ("commented-out call", in_function("// resetForTesting();")),
    ("call in a block comment", in_function("/*\n resetForTesting();\n*/")),
    ("call in a string", in_function('log("resetForTesting()");')),
    ("call in a raw string", in_function('log(R"x(resetForTesting())x");')),
    ("call in a character-escaped string", in_function('log("\\"resetForTesting()\\"");')),
    ("a name without a call", in_function("auto hook = &Foo::resetForTesting;")),
]


class PlantedLines(unittest.TestCase):
    def test_calls_are_found(self):
        for name, text, expected in CALLS:
            with self.subTest(name):
                self.assertEqual([hook for _, hook in check_test_hooks.calls_in(text)], expected, text)

    def test_declarations_and_mentions_are_not_calls(self):
        for name, text in NO_CALLS:
            with self.subTest(name):
                self.assertEqual(check_test_hooks.calls_in(text), [], text)

    def test_the_line_of_each_call_is_reported(self):
        text = "void resetForTesting();\n\nvoid shipped() {\n    Foo::resetForTesting();\n}\n"
        self.assertEqual(check_test_hooks.calls_in(text), [(4, "resetForTesting")])

    def test_the_command_fails_on_a_planted_file_and_passes_a_clean_one(self):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_test_hooks.py")
        with tempfile.TemporaryDirectory() as folder:
            planted = os.path.join(folder, "planted.cpp")
            clean = os.path.join(folder, "clean.cpp")
            with open(planted, "w") as out:
                out.write(in_function("STYStylusStateHUD::resetForTesting();"))
            with open(clean, "w") as out:
                out.write("void resetForTesting();\n")
            failing = subprocess.run([sys.executable, script, planted, clean], capture_output=True, text=True)
            self.assertEqual(failing.returncode, 1)
            self.assertIn("planted.cpp:2: resetForTesting", failing.stdout)
            self.assertNotIn("clean.cpp", failing.stdout)
            passing = subprocess.run([sys.executable, script, clean], capture_output=True, text=True)
            self.assertEqual(passing.returncode, 0, passing.stdout)


if __name__ == "__main__":
    unittest.main()
