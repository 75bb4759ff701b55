"""The fault sweep's scenarios: the user's working evening of Monday 11 March
2024 in pieces, each a session whose every call fault_sweep.py fails in turn.

A scenario has its system root made before the sweep (`projects`,
`settings` under the product's key, the `granules` file in the data folder,
then the `next_granules` file of the day after, `before` sessions as
(script, days after the 11th)); the swept `session`,
played `day` days after the 11th; `checks`, lines played after it with the
failure rules cleared, each of which must work (every explorer still open
keeps its product menu); `after`, the clean session that follows, as the
user's next start would; `edit`, a text the user typed and saved or
confirmed with "Yes" at a line of the session (counted from 1), which
must then be in the store as the clean run stored it (the activity's
subject made from it); `exit_form`, whether the session is also ended
right after each call (`fail ... exit`).

`saved_at` is the line (counted from 1) whose click saves the settings of a
dialog that tells when they could not be saved: each registry write of
that line is refused once, the message answered and the session going on
to Cancel, and twice in a row, in the short form too (in the long form,
every registry write of the session is refused twice in a row as well).

`known` marks (kind, member, k) runs, k None for every k, whose fault is
known and not mended yet, with what it is: they are run, reported, and
not counted as faults. AWAITING_MENDS below holds them for every scenario
in one place. Once a fault is mended its runs move to `mended`: the short
form runs them every time, and they must hold.
"""
import dataclasses

GRANULES = "tests/fixtures/explorer/tracker_granules20240311.out"
NEXT_DAY_GRANULES = "tests/fixtures/next_day/tracker_granules20240312.out"
PROJECTS = (("Apollo", ""), ("Gemini", ""), ("Internal", ""))
EXCEL = '"Microsoft Excel, \\"Budget 2024.xls\\""'
EXCEL_INTERNAL = '"[Internal] Microsoft Excel, \\"Budget 2024.xls\\""'

# The day imported and the spreadsheet given to Internal, in a session of
# its own before the sweep.
IMPORTED = (f"start\nexplorer folder Tallyvane\nexplorer select {EXCEL}\npick \"&Project: \" Internal\nquit\n", 0)
# The product menu's About box, in every explorer the session leaves open.
ABOUT_1 = 'click "&About Tallyvane" window=explorer:1\ndialog click OK\n'
ABOUT_2 = ABOUT_1 + 'click "&About Tallyvane" window=explorer:2\ndialog click OK\n'
# The next start: the work log entered (what is left to import comes in).
NEXT_START = "start\nexplorer folder Tallyvane\nquit\n"
# The same, the work log then shown as a list.
NEXT_START_LISTED = "start\nexplorer folder Tallyvane\nclick \"View Activities in a &List\"\nquit\n"
WORD = '"Microsoft Word, \\"Quarterly report.doc\\""'
WIKI = '"Mozilla Firefox, \\"Project wiki\\" (https://wiki.example.com/apollo/Plan)"'
# The day imported, no activity given a project yet.
IMPORTED_ONLY = ("start\nexplorer folder Tallyvane\nquit\n", 0)
# Two meetings of the day in the calendar.
MEETINGS = ('appointment add subject="Design review" start="2024-03-11 14:00" end="2024-03-11 15:00"\n'
            'appointment add subject="Weekly sync" start="2024-03-11 16:00" end="2024-03-11 16:30"\n')
# Two mails to select, so that the schedule looks for due reports.
TWO_MAILS = ("mail deliver subject=One from=ann@example.com to=me@example.com\n"
             "mail deliver subject=Two from=ann@example.com to=me@example.com\n")
TWO_SELECTIONS = "explorer folder Inbox\nexplorer select One\nexplorer select Two\n"
# The Excel activity opened in its window and a new description typed.
EDITED = (f"start\nexplorer folder Tallyvane\ninspector open {EXCEL_INTERNAL} folder=Tallyvane\n"
          "inspector edit SubjectBox \"Budget 2024 forecast\"\n")
# The typed project to be applied to the past days as well, "Yes" to its question.
APPLIED = "inspector edit ApplyCheckBox true\nanswer yes\n"
SAVE_AND_CLOSE = "click \"&Save and Close1\" window=inspector:1\n"
# The settings dialog from the work log's explorer, Gemini picked.
GEMINI_SETTINGS = "start\nexplorer folder Tallyvane\nclick \"Se&ttings...\"\ndialog pick ProjectComboBox Gemini\n"
# The daily report switched on in the report dialog, no report now.
DAILY_SCHEDULE = ("click \"Create &Reports...\"\ndialog tick OneOffCheck off\ndialog tick DailyCheck on\n"
                  "dialog type DailyEmail boss@example.com\ndialog click Command1\n")
# The next day's start after a session that went on to it: the day's
# import completed and the mails selected, so that what is due goes out.
NEXT_DAY = "clock advance 1d\nstart\nexplorer folder Tallyvane\n" + TWO_SELECTIONS + "quit\n"
# The answers to a dialog's message that its settings could not be saved,
# or were saved but for tlwatch's project menu, prepared before the click
# that saves them: the session goes on to the dialog's Cancel.
NOT_SAVED_ANSWERED = 'answer ok prompt="could not be saved"\nanswer ok prompt="project menu"\n'
# A mail with a recipient of each kind.
CC_MAIL = ("mail deliver subject=Three from=ann@example.com to=me@example.com cc=bob@example.com "
           "bcc=cid@example.com\n")


# The runs whose faults are known and not mended yet, by scenario: each
# (kind, member, k) with what it shows. An entry goes once its mend lands,
# its run moving to the scenario's `mended`.
AWAITING_MENDS = {}

# Runs whose faults were marked open above and are mended now: they stay in
# the short form, which must hold them.
MENDED = {
    "project_box_and_set_project": (("Hive", "Write", 4),),
    # A report sent as the program ended, found in Sent Items by the next
    # session, which stores its last-sent day as the ended pass would have;
    # the same for a report sent and recorded whose last-sent day the
    # registry refused (the session's eighth hive write) or that the program
    # ended before (right after the seventh).
    "scheduled_daily_report": (("MailItem", "Save", 1), ("MailItem", "Send", 1), ("Hive", "Rename", 7),
                               ("Hive", "Rename", 8)),
    "scheduled_weekly_report": (("Hive", "Rename", 7), ("Hive", "Rename", 8)),
    "activity_window_closed_with_yes": (("File", "Close", 1),),
    # Save and Close clears the stored "apply to past days" tick before it
    # saves: a clear that failed once is made again, so the window does not
    # open ticked and apply its project to past days at its next save.
    "activity_window_applied_then_disconnect": (("AppointmentItem", "UserProperties", 13),
                                                ("UserProperties", "Item", 13), ("UserProperty", "Value", 13)),
    "settings_from_an_explorer": (("Hive", "Rename", 4),),
    # The activity window's form page or project box not found as it opened,
    # or its project not read at the click: the settings dialog still opens
    # on the window's project.
    "settings_from_an_activity_window": (("FormPage", "Controls", 1), ("FormPage", "Name", 1),
                                         ("Inspector", "ModifiedFormPages", 1), ("FormControl", "Value", 6)),
    # The report settings told not saved, written in part, put back whole
    # when the dialog closes: the values the save wrote unchanged or for the
    # first time, and the schedules' last-sent days and period records, too.
    "report_from_the_dialog": (("Hive", "Rename", 4), ("Hive", "Close", 7)),
    "report_settings_refused_then_cancelled": tuple(("Hive", "Rename", k) for k in range(4, 13)),
    "project_box_on_several_activities": (("Explorer", "CurrentFolder", 6),),
    "settings_applied_to_past_days": (("MAPIFolder", "Items", 4),),
    "settings_saved_then_cancelled": (("Hive", "Open", 7),),
    # The report that stayed due goes out later with the same figures, its
    # bars in other colours (see the sweep's BAR_COLOUR).
    "scheduled_report_after_a_busy_import": (("MAPIFolder", "ReadRecord", 1), ("MailItem", "HTMLBody", 2),
                                             ("AppointmentItem", "BillingInformation", 20),
                                             ("AppointmentItem", "Start", 41), ("MailItem", "UserProperties", 2)),
    "scheduled_report_after_a_cancelled_import": (("Items", "Restrict", 6), ("Application", "GetNamespace", 13),
                                                  ("Application", "CreateItem", 2), ("Items", "Sort", 4)),
    "mail_capture": (("MailItem", "Recipients", 1), ("Recipient", "Name", 1), ("Recipients", "Count", 1),
                     ("Recipients", "Item", 1), ("MailItem", "Subject", 1), ("MailItem", "Subject", 2),
                     ("MailItem", "Subject", 3)),
    "mail_capture_several_windows_and_recipients": (("MailItem", "Recipients", 7), ("Recipients", "Count", 9)),
}


@dataclasses.dataclass
class Scenario:
    name: str
    session: str
    addin: str = "Tallyvane"
    projects: tuple = PROJECTS
    settings: dict = dataclasses.field(default_factory=dict)
    granules: str = GRANULES
    # The next day's granule file, made after the day's: an import once the
    # clock has passed midnight retires the day.
    next_granules: str = ""
    before: tuple = ()
    day: int = 0
    checks: str = ""
    after: str = NEXT_START
    edit: tuple = None
    exit_form: bool = False
    saved_at: int = 0
    known: dict = dataclasses.field(default_factory=dict)
    mended: tuple = ()
    # Swept in the long form only: its clean run's calls vary from one
    # machine to the next, so a spread of them would not be the same runs.
    long_only: bool = False

    def __post_init__(self):
        self.known = {**AWAITING_MENDS.get(self.name, {}), **self.known}
        self.mended = tuple(self.mended) + MENDED.get(self.name, ())

    def named_calls(self, member):
        """The calls of `member` the table names (known faults, mended ones)."""
        return {k for kind, name, k in list(self.known) + list(self.mended) if (kind, name) == member and k}

    def known_reason(self, pair):
        kind, member, k = pair
        return self.known.get((kind, member, k)) or self.known.get((kind, member, None))


def report_due_after_an_interrupted_import(name, interruption, next_day):
    """The import of the day interrupted as it starts, the daily report
    switched on and the mails selected; then the next day's `next_day`."""
    return Scenario(
        name=name,
        before=((TWO_MAILS, 0),),
        session=("start\n" + interruption + "explorer folder Tallyvane\n" + DAILY_SCHEDULE + TWO_SELECTIONS +
                 "clock advance 1d\n" + next_day),
        checks="outbox\n" + ABOUT_1,
        after=NEXT_DAY,
        long_only=True,
    )


def settings_refused_then_cancelled(name, edit, save, cancel):
    """A dialog opened from the work log and `edit`ed, then saved (the
    message that its settings could not be saved answered) and cancelled."""
    opened = "start\nexplorer folder Tallyvane\n" + edit + NOT_SAVED_ANSWERED
    return Scenario(name=name, before=(IMPORTED,), session=opened + save + cancel,
                    saved_at=opened.count("\n") + 1, checks=ABOUT_1)


TABLE = [
    # The add-in meets two explorers already open: each keeps its product
    # menu whatever start-up call fails.
    Scenario(
        name="start_up",
        before=(IMPORTED,),
        session="explorer open Calendar\nstart\n",
        checks=ABOUT_2,
        mended=(("Application", "Explorers", 4), ("Application", "Inspectors", 1), ("Explorers", "Count", 1), ("Explorers", "Count", 2),
                ("Explorers", "Item", 1), ("Explorers", "Item", 2), ("Inspectors", "Count", 1),
                # The activity form published: made from its template, its description read.
                ("Application", "CreateItemFromTemplate", 1), ("AppointmentItem", "FormDescription", 1)),
    ),
    Scenario(
        name="start_and_shut_down",
        before=(IMPORTED,),
        session=("start\nexplorer open Calendar\n"
                 f"inspector open {EXCEL_INTERNAL} folder=Tallyvane\n"
                 "explorer open Tallyvane\nexplorer close 2\nquit\n"),
    ),
    Scenario(
        name="import",
        session="start\nexplorer folder Tallyvane\nexplorer open Inbox\n",
        checks=ABOUT_2,
        exit_form=True,
        mended=(("AppointmentItem", "Save", 16), ("AppointmentItem", "Save", 32), ("AppointmentItem", "Start", 1),
                ("AppointmentItem", "Start", 3), ("Explorers", "Count", 2), ("Explorers", "Item", 1)),
    ),
    # Several activities a granule, continued each on its own and enriched
    # by detail lines: every activity keeps its own item.
    Scenario(
        name="import_several_a_granule",
        granules="tests/fixtures/several_a_granule/tracker_granules20240311.out",
        session="start\nexplorer folder Tallyvane\n",
        checks=ABOUT_1,
        exit_form=True,
        # The end and folder of the item a continuation extends, read to
        # tell it, and the work log's own id they are told against, read
        # once a run at the first item so told (here a detail's): unread,
        # they split the activity in two. Its properties, written in part,
        # left its description behind the last detail. Its body, unread, was
        # taken for none, and the granule's detail was left out of it while
        # the import moved on.
        mended=(("AppointmentItem", "End", 6), ("AppointmentItem", "Parent", 2), ("MAPIFolder", "EntryID", 20),
                ("MAPIFolder", "EntryID", 21), ("AppointmentItem", "UserProperties", 36),
                ("UserProperties", "Item", 215), ("UserProperty", "Value", 244),
                ("AppointmentItem", "Body", 2), ("AppointmentItem", "Body", 6), ("AppointmentItem", "Body", 9),
                ("AppointmentItem", "Body", 12), ("AppointmentItem", "Body", 15), ("AppointmentItem", "Body", 19),
                ("AppointmentItem", "Body", 21)),
    ),
    # The work log entered just before midnight, then again once the clock
    # has passed it: the day's last lines come in and its file is retired,
    # the next day's read; the bookkeeping and the store written at both.
    Scenario(
        name="import_across_midnight",
        next_granules=NEXT_DAY_GRANULES,
        session="clock set \"2024-03-11 23:58\"\nstart\nexplorer folder Tallyvane\nclock advance 4m\n"
                "explorer folder Inbox\nexplorer folder Tallyvane\n",
        checks=ABOUT_1,
        after="clock set \"2024-03-12 06:00\"\n" + NEXT_START,
        exit_form=True,
    ),
    Scenario(
        name="project_box_and_set_project",
        before=(("start\nexplorer folder Tallyvane\nquit\n", 0),),
        session=(f"start\nexplorer folder Tallyvane\nexplorer select {EXCEL}\npick \"&Project: \" Internal\n"
                 "click \"Set Project for &Activities...\"\ndialog pick ProjectComboBox Apollo\n"
                 "dialog pick DayCombo 11\ndialog pick FromTimeCombo \"9:30:00 AM\"\n"
                 "dialog pick ToTimeCombo \"10:00:00 AM\"\ndialog click Command1\n"),
        checks=ABOUT_1,
        # The list view that shows the activities set runs the work log's
        # one-off migration; a run that could not reach it, or store that it
        # ran, leaves it due for the next list view.
        after=NEXT_START_LISTED,
    ),
    Scenario(
        name="activity_window_saved",
        before=(IMPORTED,),
        session=(f"start\nexplorer folder Tallyvane\ninspector open {EXCEL_INTERNAL} folder=Tallyvane\n"
                 "inspector edit SubjectBox \"Budget 2024 forecast\"\n"
                 "click \"&Save and Close1\" window=inspector:1\n"),
        edit=("Budget 2024 forecast", 5),
        checks=ABOUT_1,
        # Save and Close: the window in front, its item and their EntryIDs
        # read; the subject written and the application it is built on read.
        mended=(("Application", "ActiveInspector", 2), ("Inspector", "CurrentItem", 2),
                ("AppointmentItem", "EntryID", 3), ("AppointmentItem", "EntryID", 4),
                ("AppointmentItem", "Subject", 2), ("AppointmentItem", "UserProperties", 2),
                # The window's bars, read to make the product's bar as it opens.
                ("Inspector", "CommandBars", 2)),
    ),
    Scenario(
        name="activity_window_closed_with_yes",
        before=(IMPORTED,),
        session=(f"start\nexplorer folder Tallyvane\ninspector open {EXCEL_INTERNAL} folder=Tallyvane\n"
                 "inspector edit SubjectBox \"Budget 2024 forecast\"\nanswer yes\ninspector close 1\n"),
        edit=("Budget 2024 forecast", 6),
        checks=ABOUT_1,
        # The window's item read as it opens; at the close, the subject
        # written and the application it is built on read.
        mended=(("Inspector", "CurrentItem", 1), ("AppointmentItem", "Subject", 2),
                ("AppointmentItem", "UserProperties", 2)),
    ),
    # The user types and quits: the window's question comes as it closes
    # with the program, and the "Yes" holds; asked again as the add-in ends
    # when its save failed, the user says "Yes" again.
    Scenario(
        name="activity_window_quit_with_yes",
        before=(IMPORTED,),
        session=(f"start\nexplorer folder Tallyvane\ninspector open {EXCEL_INTERNAL} folder=Tallyvane\n"
                 "inspector edit SubjectBox \"Budget 2024 forecast\"\nanswer yes\nanswer ok\nanswer yes\nquit\n"),
        edit=("Budget 2024 forecast", 8),
        # The save of the "Yes" failed, the user was told the edit stays in
        # the window, and the window closed with the program unsaved; or the
        # edit could not even be written into the item, and the question
        # asked again as the add-in ended went unanswered. The host's window
        # list, unread at its shut-down, ended it before the add-in was
        # disconnected: the window never asked.
        mended=(("AppointmentItem", "Save", 1), ("AppointmentItem", "Subject", 2),
                ("AppointmentItem", "BillingInformation", 2), ("AppointmentItem", "UserProperties", 7),
                ("UserProperties", "Item", 7), ("UserProperty", "Value", 7), ("FormControl", "Value", 13),
                ("FormControl", "Value", 14), ("FormControl", "Value", 16), ("Application", "Inspectors", 2),
                ("Inspectors", "Enumerate", 1)),
    ),
    # The user types, then closes with "No": the activity stays as it was,
    # whatever the window could not read as it opened.
    Scenario(
        name="activity_window_closed_with_no",
        before=(IMPORTED,),
        session=(f"start\nexplorer folder Tallyvane\ninspector open {EXCEL_INTERNAL} folder=Tallyvane\n"
                 "inspector edit SubjectBox \"Budget 2024 forecast\"\nanswer no\ninspector close 1\n"),
        checks=ABOUT_1,
        # A saved value the window could not read as it opened was put back
        # empty: "No" wiped the activity's start, end, project or description.
        mended=(("AppointmentItem", "Start", 1), ("AppointmentItem", "End", 1),
                ("AppointmentItem", "UserProperties", 2), ("AppointmentItem", "UserProperties", 3),
                ("UserProperties", "Item", 2), ("UserProperties", "Item", 3),
                ("UserProperty", "Value", 2), ("UserProperty", "Value", 3)),
    ),
    Scenario(
        name="activity_window_applied",
        before=(IMPORTED,),
        session=(f"start\nexplorer folder Tallyvane\ninspector open {EXCEL_INTERNAL} folder=Tallyvane\n"
                 "inspector edit SubjectBox \"Budget 2024 forecast\"\ninspector edit ApplyCheckBox true\n"
                 "answer yes\nclick \"&Save and Close1\" window=inspector:1\n"),
        edit=("Budget 2024 forecast", 7),
        checks=ABOUT_1,
    ),
    # The add-in is switched off while the user's edit waits in an activity
    # window, and the window's question is answered "Yes". The window the
    # new connection finds is closed in the session: where a saved value
    # could not be read, the close asks again, as at any window's close,
    # and its line fails.
    Scenario(
        name="disconnect_with_an_edit_answered_yes",
        before=(IMPORTED,),
        session=(EDITED + "answer yes\naddin disconnect Tallyvane.Connect\naddin connect Tallyvane.Connect\n"
                 "inspector close 1\n"),
        edit=("Budget 2024 forecast", 6),
        checks=ABOUT_1,
    ),
    # The program quits, or the add-in is switched off, at the progress
    # dialog of the apply that Save and Close starts: the save made before
    # it is kept.
    Scenario(
        name="activity_window_applied_then_quit",
        before=(IMPORTED,),
        session=EDITED + APPLIED + "at ProgressBarForm 1 quit\n" + SAVE_AND_CLOSE,
        edit=("Budget 2024 forecast", 8),
    ),
    Scenario(
        name="activity_window_applied_then_disconnect",
        before=(IMPORTED,),
        session=(EDITED + APPLIED + "at ProgressBarForm 1 addin disconnect Tallyvane.Connect\n" + SAVE_AND_CLOSE +
                 "addin connect Tallyvane.Connect\n"),
        edit=("Budget 2024 forecast", 8),
        checks=ABOUT_1,
    ),
    Scenario(
        name="settings_from_an_explorer",
        before=(IMPORTED,),
        session=(GEMINI_SETTINGS + "dialog type SubjectText wiki\ndialog click SaveandCloseButton\n"),
        checks=ABOUT_1,
    ),
    Scenario(
        name="settings_from_an_activity_window",
        before=(IMPORTED,),
        session=(f"start\nexplorer folder Tallyvane\ninspector open {EXCEL_INTERNAL} folder=Tallyvane\n"
                 "click \"Pro&ject Settings...\" window=inspector:1\ndialog type ProjectComboBox Omega\n"
                 "dialog click SaveandCloseButton\ninspector close 1\n"),
        checks=ABOUT_1,
    ),
    Scenario(
        name="report_from_the_dialog",
        before=(IMPORTED,),
        session=("start\nexplorer folder Tallyvane\nclick \"Create &Reports...\"\n"
                 "dialog pick SingleReportTypeCombo Project\ndialog click Command1\n"),
        checks="outbox save report\n" + ABOUT_1,
        mended=(("AppointmentItem", "Duration", 12), ("UserProperty", "Value", 28), ("Attachments", "Add", 1),
                ("MailItem", "Attachments", 1)),
    ),
    # The add-in is switched off at the report's progress dialog while an
    # activity window holds the user's edit: the window asks, "Yes" saves
    # it, and no report goes out.
    Scenario(
        name="report_then_disconnect_with_an_edit",
        before=(IMPORTED,),
        session=(EDITED + "click \"Create &Reports...\" window=explorer:1\ndialog pick SingleReportTypeCombo Project\n"
                 "answer yes\nat ProgressBarForm 1 addin disconnect Tallyvane.Connect\ndialog click Command1\n"
                 "addin connect Tallyvane.Connect\ninspector close 1\n"),
        edit=("Budget 2024 forecast", 9),
        checks=ABOUT_1,
    ),
    Scenario(
        name="scheduled_daily_report",
        settings={"Daily Report Email Address": "boss@example.com", "Daily Report Last Sent": "3/11/2024"},
        mended=(("AppointmentItem", "Duration", 12), ("AppointmentItem", "Subject", 1)),
        before=((TWO_MAILS + "start\nexplorer folder Tallyvane\nquit\n", 0),),
        day=1,
        session="start\n" + TWO_SELECTIONS,
        checks="outbox\n" + ABOUT_1,
        after="start\n" + TWO_SELECTIONS + "quit\n",
        exit_form=True,
    ),
    Scenario(
        name="scheduled_weekly_report",
        settings={"Weekly Report Email Address": "boss@example.com", "Weekly Report Email Day": "2",
                  "Weekly Report Last Sent": "3/4/2024"},
        before=((TWO_MAILS + "start\nexplorer folder Tallyvane\nquit\n", 0),),
        day=1,
        session="start\n" + TWO_SELECTIONS,
        checks="outbox\n" + ABOUT_1,
        after="start\n" + TWO_SELECTIONS + "quit\n",
        exit_form=True,
    ),
    # The project box on three activities at once: each is given the
    # project whole (its subject and its property) or not at all.
    Scenario(
        name="project_box_on_several_activities",
        before=(IMPORTED_ONLY,),
        session=(f"start\nexplorer folder Tallyvane\nexplorer select {WORD} {WIKI} {EXCEL}\n"
                 "pick \"&Project: \" Gemini\n"),
        checks=ABOUT_1,
        # The list view the box passes through to show the new subjects
        # runs the work log's one-off migration; a run whose explorer could
        # not be read there leaves it due for the next list view.
        after=NEXT_START_LISTED,
    ),
    Scenario(
        name="project_box_on_meetings",
        before=((MEETINGS + "start\nexplorer folder Tallyvane\nquit\n", 0),),
        session=("start\nexplorer folder Calendar\nexplorer select \"Design review\" \"Weekly sync\"\n"
                 "pick \"&Project: \" Apollo\n"),
        checks=ABOUT_1,
    ),
    # A keyword rule saved and applied to the past days' activities.
    Scenario(
        name="settings_applied_to_past_days",
        before=(IMPORTED_ONLY,),
        session=(GEMINI_SETTINGS + "dialog type SubjectText Quarterly\ndialog tick ApplyPastCheck on\n"
                 "dialog set DaysText 2\nanswer yes\ndialog click SaveandCloseButton\n"),
        checks=ABOUT_1,
    ),
    # The settings saved with the dialog's Apply, then the dialog left with
    # Cancel: what Apply saved stays.
    Scenario(
        name="settings_saved_then_cancelled",
        before=(IMPORTED,),
        session=GEMINI_SETTINGS + "dialog type SubjectText wiki\ndialog click SaveButton\ndialog click CancelButton\n",
        checks=ABOUT_1,
    ),
    # A new project saved with Apply, then the dialog left with Cancel: a
    # save the user was told failed is not in the next session, and one
    # told saved is there whole.
    settings_refused_then_cancelled(
        "settings_refused_then_cancelled",
        "click \"Se&ttings...\"\ndialog type ProjectComboBox Omega\ndialog type SubjectText budget\n",
        "dialog click SaveButton\n", "dialog click CancelButton\n"),
    # The same for the tracking period.
    settings_refused_then_cancelled(
        "tracking_period_refused_then_cancelled", "click \"Se&ttings...\"\ndialog pick GranuleSizeCombo \"6 minutes\"\n",
        "dialog click SaveButton\n", "dialog click CancelButton\n"),
    # The daily report switched on with OK, then Cancel: the dialog, still
    # open where its settings could not be saved, is shown again by the
    # menu where they were, and closed.
    settings_refused_then_cancelled(
        "report_settings_refused_then_cancelled",
        "click \"Create &Reports...\"\ndialog tick OneOffCheck off\ndialog tick DailyCheck on\n"
        "dialog type DailyEmail boss@example.com\n",
        "dialog click Command1\n", "click \"Create &Reports...\"\ndialog click Command2\n"),
    # The daily report switched on while a mail arrives during the import,
    # or while the user cancels it; the next day's selections look for it,
    # after the work log is entered again where the import was cancelled.
    report_due_after_an_interrupted_import(
        "scheduled_report_after_a_busy_import",
        "at ProgressBarForm 1 mail deliver subject=Three from=ann@example.com to=me@example.com\n",
        "explorer select One\nexplorer select Two\n"),
    report_due_after_an_interrupted_import(
        "scheduled_report_after_a_cancelled_import", "at ProgressBarForm 1 dialog click LoadCancel\n",
        "explorer folder Tallyvane\n" + TWO_SELECTIONS),
    Scenario(
        name="mail_capture",
        addin="Mailsnap",
        granules="",
        before=((TWO_MAILS, 0),),
        session=(TWO_SELECTIONS + "inspector open One folder=Inbox\ninspector close 1\n"
                 "mail new subject=Plan to=ann@example.com\ninspector edit Body \"first line\"\n"
                 "inspector send\nquit\n"),
        after="start\nquit\n",
    ),
    # Two explorers, the mails selected in each, one with recipients of
    # every kind, and a reply to several recipients sent.
    Scenario(
        name="mail_capture_several_windows_and_recipients",
        addin="Mailsnap",
        granules="",
        before=((TWO_MAILS + CC_MAIL, 0),),
        session=("explorer open Inbox\n" + TWO_SELECTIONS + "explorer activate 2\nexplorer select Three\n"
                 "explorer activate 1\nexplorer select Three\ninspector open Three folder=Inbox\ninspector close 1\n"
                 "mail reply Three all folder=Inbox\ninspector edit Cc dan@example.com\ninspector send\nquit\n"),
        after="start\nquit\n",
    ),
    # The data folder removed while the mail program runs: the next record
    # makes it again.
    Scenario(
        name="mail_capture_data_folder_removed",
        addin="Mailsnap",
        granules="",
        before=((TWO_MAILS, 0),),
        session="explorer folder Inbox\nexplorer select One\ndata remove\nexplorer select Two\nquit\n",
        after="start\nquit\n",
    ),
]
