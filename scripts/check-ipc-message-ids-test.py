#!/usr/bin/env python3
"""Cases for check-ipc-message-ids.py: each case is a small tree of sources
and whether the check passes on it."""

import importlib.util
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
SPEC = importlib.util.spec_from_file_location("check", HERE / "check-ipc-message-ids.py")
check = importlib.util.module_from_spec(SPEC)
SPEC.loader.exec_module(check)

HEADER = "src/Area/Publisher/PublisherMessages.hpp"
PUBLISHED = "constexpr IPCId_T MT_SETUP_CHANGED = 0x02010009;\n"

CASES = [
    # (what, {path: text}, problems expected)
    ("a name used by its readers", {
        HEADER: PUBLISHED,
        "src/Area/Reader/Reader.cpp": '#include "Publisher/PublisherMessages.hpp"\nRoute r{MT_SETUP_CHANGED, 1};\n',
    }, 0),
    ("a second name for the number", {
        HEADER: PUBLISHED,
        "src/Area/Reader/Reader.cpp": "constexpr std::uint32_t kSetup = 0x02010009;\n",
    }, 1),
    ("the same name defined again", {
        HEADER: PUBLISHED,
        "src/Area/Reader/Reader.hpp": "    static constexpr std::uint32_t MT_SETUP_CHANGED = 0x02010009;\n",
    }, 1),
    ("a constant that renames another message type", {
        HEADER: PUBLISHED,
        "src/Area/Reader/Reader.hpp": "constexpr IPCId_T MT_READER_SETUP = MT_SETUP_CHANGED;\n",
    }, 1),
    ("a number spelt out in a table", {
        HEADER: PUBLISHED,
        "bench/reader_bench.cpp": "constexpr Route kRoutes[] = {\n    {0x02010009, Member::Setup},\n};\n",
    }, 1),
    ("a number no header names", {
        "src/Area/Reader/Reader.cpp": "Register(0x0201FF01);\n",
    }, 1),
    ("tests, comments and strings may spell numbers", {
        HEADER: PUBLISHED,
        "src/Area/Reader/tests/ReaderTest.cpp": "EXPECT_EQ(Word(bytes, 0), 0x02010009u);\n",
        "src/Area/Reader/Reader.cpp": "// answers 0x02010009 /* and 0x02010009 */\nLog(\"type 0x02010009\");\n",
    }, 0),
    ("a pin of a name defined below", {
        HEADER: PUBLISHED,
        "src/Area/Guidance/GuidanceTypes.hpp": "static_assert(MT_SETUP_CHANGED == 0x02010009);\n",
    }, 0),
    ("the other id kinds are other spaces", {
        HEADER: PUBLISHED,
        "src/Area/Reader/Reader.cpp": (
            "constexpr IPCId_T kSetupQueue = 0x04010009;\n"  # a queue with the same domain and index
            "constexpr IPCId_T kSetupPartition = 0x03010009;\n"
            "constexpr std::uint32_t kPgn = 0x0201;\n"  # shorter numbers are not IPC ids
            "constexpr std::uint32_t kMask = 0x020100;\n"
        ),
    }, 0),
    ("a shared number with the names it is listed with", {
        "src/Area/Rpg/RpgTask.hpp": (
            "constexpr std::uint32_t MT_RPG_USER_ACK = 0x02040010;\n"
            "constexpr std::uint32_t MT_RPG_SESSION_STATE = 0x02040010;\n"
        ),
    }, 0),
    ("a shared number with a name it is not listed with", {
        "src/Area/Rpg/RpgTask.hpp": (
            "constexpr std::uint32_t MT_RPG_USER_ACK = 0x02040010;\n"
            "constexpr std::uint32_t MT_RPG_SESSION_STATE = 0x02040010;\n"
        ),
        "src/Area/Reader/Reader.cpp": "constexpr std::uint32_t kReprogrammingState = 0x02040010;\n",
    }, 1),
    ("a brace-initialised container keyed by a number", {
        HEADER: PUBLISHED,
        "src/Area/Reader/Reader.hpp": "IPCDataObjectContainer<Record, 5> m_container{0x02010009};\n",
    }, 1),
]


class CheckCases(unittest.TestCase):
    def test_cases(self):
        for what, files, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                for path, text in files.items():
                    target = Path(root) / path
                    target.parent.mkdir(parents=True, exist_ok=True)
                    target.write_text(text)
                problems = check.check(Path(root))
                self.assertEqual(len(problems), expected, "\n".join(problems))

    def test_this_tree(self):
        self.assertEqual(check.check(check.TOP), [])


if __name__ == "__main__":
    unittest.main()
