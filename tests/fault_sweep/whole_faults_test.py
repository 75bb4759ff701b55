"""The sweep's comparison of a faulted run with the clean run's states: a
keyword rule missing from the registry is accepted only when the session
would have learned it from an activity the run left unassigned; Mailsnap's
records are accepted only as one state holds them, line for line; settings
a dialog told unsaved only all as before the save or all as after it."""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fault_sweep  # noqa: E402

KEY = ("[HKEY_CURRENT_USER\\Software\\hollowMeridian\\Tallyvane]", '"ProjectXML"')
WORD, WIKI = 'Microsoft Word, "Plan.doc"', 'Mozilla Firefox, "Wiki"'


def rules(*subjects):
    """The registry line of Gemini with the keyword rules of `subjects`."""
    held = ",".join(fault_sweep.xml_text(f'"{subject}"') for subject in subjects)
    return f'"ProjectXML"="<project><name>Gemini</name><subjrules>{held}</subjrules></project>|"'


def outcome(subjects, line):
    return {"items": {}, "subjects": sorted(subjects), "values": {KEY: line}, "records": [], "files": []}


class RulesOfUnassignedActivities(unittest.TestCase):
    def test_cases(self):
        # Both activities given Gemini in the clean run, which learned both rules.
        clean = outcome(["[Gemini] " + WORD, "[Gemini] " + WIKI], rules(WORD, WIKI))
        cases = [
            # (what, rules held before the session, the run's subjects, its line, faults expected)
            ("Word left as it was, its rule unlearned", [], [WORD, "[Gemini] " + WIKI], rules(WIKI), False),
            ("Word left, Wiki's rule lost too", [], [WORD, "[Gemini] " + WIKI], rules(), True),
            ("Word left, its rule typed by the user before and lost", [WORD], [WORD, "[Gemini] " + WIKI],
             rules(WIKI), True),
            ("one Word left, another Word assigned, their rule lost", [],
             [WORD, "[Gemini] " + WORD, "[Gemini] " + WIKI], rules(WIKI), True),
        ]
        for what, held, subjects, line, faulty in cases:
            with self.subTest(what):
                before = outcome([], rules(*held))
                faults = fault_sweep.whole_faults(outcome(subjects, line), [clean], False, before)
                self.assertEqual(bool(faults), faulty, faults)


def record(subject, folder="Inbox"):
    pair = f"|OutlookFolder:{folder}" if folder else ""
    return ("tracker_email20240311.out", f"|StartTime:64800{pair}|OutlookTo:|OutlookCc:|OutlookFrom:a@x.org"
                                         f"|OutlookSubject:{subject}|OutlookEntryID:{subject}|".encode())


def records(lines):
    return {"items": {}, "subjects": [], "values": {}, "records": lines, "files": []}


class MailsnapRecords(unittest.TestCase):
    def test_cases(self):
        one, two = record("One"), record("Two")
        draft, draft_in_drafts = record("Draft", folder=""), record("Draft", folder="Drafts")
        # One, Two, then One again in the same second: written, as it repeats
        # Two and not One.
        clean = [one, two, one]
        cases = [
            # (what, the clean run's records after the lines the run may have stopped at, the run's, faults expected)
            ("as the clean run's", [clean], clean, False),
            ("as the clean run's stopped after the line that failed", [[one], clean], [one], False),
            ("Two left out", [clean], [one, one], True),
            ("Two left out, the One after it then dropped as a repeat", [clean], [one], True),
            ("a record doubled", [clean], [one, two, two, one], True),
            ("out of order", [clean], [two, one, one], True),
            ("a folder pair missing", [clean], [one, record("Two", folder=""), one], True),
            ("a folder pair added", [[draft]], [draft_in_drafts], True),
        ]
        for what, states, got, faulty in cases:
            with self.subTest(what):
                faults = fault_sweep.whole_faults(records(got), [records(s) for s in states], False)
                self.assertEqual(bool(faults), faulty, faults)


class PartOfAnEdit(unittest.TestCase):
    def test_cases(self):
        key = "[HKEY_CURRENT_USER\\Software\\hollowMeridian\\Tallyvane]"
        names, xml, other = (key, '"Project List"'), (key, '"ProjectXML"'), (key, '"Granule Size"')
        before = {names: "A|B", xml: "<a/><b/>", other: "300"}
        after = {names: "A|B|C", xml: "<a/><b/><c/>", other: "300"}
        cases = [
            # (what, the run's values, part of the edit expected)
            ("all as before", dict(before), False),
            ("all as after", dict(after), False),
            ("an unchanged value otherwise", {**before, other: "600"}, False),
            ("the names stored, the projects not", {**before, names: "A|B|C"}, True),
            ("the projects stored, the names not", {**after, names: "A|B"}, True),
            ("the projects missing", {names: "A|B|C", other: "300"}, True),
        ]
        for what, got, part in cases:
            with self.subTest(what):
                self.assertEqual(fault_sweep.part_of_an_edit(got, before, after) is not None, part)


if __name__ == "__main__":
    unittest.main()
