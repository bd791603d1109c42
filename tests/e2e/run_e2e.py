#!/usr/bin/python3
"""End to end in a real window: starts the application against the development back end in a
throwaway home, drives it only through the accessibility tree (names and roles, the Action and
EditableText interfaces), then checks that the keychain holds no secret of the program and that
no token or password reached a file of the run.

Run by CTest under Xvfb and a private D-Bus session (see tests.cmake); this script starts its own
keyring and accessibility bus inside that session, so nothing is shared with other tests."""

import argparse
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from atspi_ui import Ui, UiError, name_of, states_of  # noqa: E402
import pyatspi  # noqa: E402
from recording_proxy import RecordingProxy  # noqa: E402

DEMO_USER = "demo"
DEMO_PASSWORD = "demo1234"  # the development back end's seed account (devserver/README.md)
KEYRING_PASSWORD = "tallyvane-e2e"
PROGRAM = "Tallyvane"
# Every access token the back end signs starts with this header ({"alg":"HS256","typ":"JWT"}).
JWT_HEADER = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9"

BUTTON = ("push button", "button")
# The main tabs say "page tab"; Qt Quick 6.4 turns a delegate's role back to "list item".
TAB = ("page tab", "list item")
ENTRY = ("entry", "text")
PASSWORD = ("password text",)
COMBO = ("combo box",)
LABEL = ("label", "static")
MENU_ITEM = ("menu item",)

START = time.monotonic()


def log(message):
    print(f"[{time.monotonic() - START:6.1f}s] {message}", flush=True)


# The interface's texts, from the localization tables ---------------------------------------

class Texts:
    """English texts by key, read from the tables the program is built from, so the test follows
    the wording the screens use."""

    ENTRY = re.compile(r'\{u"(\w+)",\s*((?:u"(?:[^"\\]|\\.)*"\s*)+),')
    LITERAL = re.compile(r'u"((?:[^"\\]|\\.)*)"')
    ESCAPE = re.compile(r"\\u([0-9a-fA-F]{4})")

    def __init__(self, source_root):
        self.english = {}
        folder = os.path.join(source_root, "src", "core", "localization")
        for name in ("app_localizations_table.cpp", "app_localizations_extra_table.cpp"):
            with open(os.path.join(folder, name), encoding="utf-8") as table:
                text = table.read()
            for match in self.ENTRY.finditer(text):
                parts = self.LITERAL.findall(match.group(2))
                value = "".join(self.ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), p) for p in parts)
                self.english.setdefault(match.group(1), value)

    def __getitem__(self, key):
        if key not in self.english:
            raise KeyError(f"no text for {key!r} in the localization tables")
        return self.english[key]


# The run's processes -----------------------------------------------------------------------

class Run:
    def __init__(self, args):
        self.args = args
        self.artifacts = os.path.join(args.artifacts, "e2e")
        shutil.rmtree(self.artifacts, ignore_errors=True)
        os.makedirs(self.artifacts, exist_ok=True)
        self.sandbox = tempfile.mkdtemp(prefix="tallyvane-e2e.")
        self.server_folder = tempfile.mkdtemp(prefix="tallyvane-e2e-server.")
        self.processes = []
        self.app = None
        self.proxy = None
        self.server_port = None
        self.env = self.client_environment()

    def client_environment(self):
        folders = {}
        for key, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime"), ("TMPDIR", "tmp")):
            path = os.path.join(self.sandbox, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            folders[key] = path
        os.makedirs(os.path.join(folders["HOME"], "Downloads"), exist_ok=True)
        env = dict(os.environ)
        env.update(folders)
        env.update({
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
            "QT_QUICK_CONTROLS_STYLE": "Material",
        })
        env.pop("TALLYVANE_SERVER", None)
        return env

    def choose_english(self):
        # The stored language setting, written before the start (the program reads it first).
        folder = os.path.join(self.env["XDG_CONFIG_HOME"], PROGRAM)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"{PROGRAM}.conf"), "w", encoding="utf-8") as conf:
            conf.write("[General]\nselected_language=en\n")

    def start_session_services(self):
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            raise SystemExit("run under dbus-run-session (tests.cmake does)")
        quiet = dict(self.env)
        quiet.pop("DISPLAY", None)  # the keyring never prompts
        subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"],
                       input=KEYRING_PASSWORD.encode(), env=quiet, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        launcher = "/usr/libexec/at-spi-bus-launcher"
        if not os.access(launcher, os.X_OK):
            raise SystemExit(f"{launcher} is missing (install at-spi2-core)")
        self.processes.append(subprocess.Popen([launcher, "--launch-immediately"], env=quiet,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    def start_server(self):
        self.server_log = os.path.join(self.server_folder, "devserver.log")
        server = subprocess.Popen(
            [self.args.devserver, "--port", "0", "--db", ":memory:", "--admin"],
            stdout=subprocess.PIPE, stderr=open(self.server_log, "wb"), env=dict(os.environ))
        self.processes.append(server)
        line = server.stdout.readline().decode().strip()
        match = re.match(r"listening on http://127\.0\.0\.1:(\d+)$", line)
        if not match:
            raise SystemExit(f"the development back end did not start: {line!r}")
        self.server_port = int(match.group(1))
        self.proxy = RecordingProxy(self.server_port).start()
        log(f"development back end on port {self.server_port}, the client talks to it through "
            f"a recording pass-through on port {self.proxy.port}")

    def server_url(self):
        return f"http://127.0.0.1:{self.proxy.port}"

    def start_app(self):
        self.app_log = os.path.join(self.env["TMPDIR"], "tallyvane.log")
        self.app = subprocess.Popen([self.args.app, "--server", self.server_url()], env=self.env,
                                    stdout=open(self.app_log, "wb"), stderr=subprocess.STDOUT)
        self.processes.append(self.app)
        log(f"application started (pid {self.app.pid})")

    def open_link(self, link):
        """Hands a tallyvane: link to the running window, as the desktop does for a link."""
        subprocess.run([self.args.app, link], env=self.env, check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def admin(self, path):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.server_port}/__admin/{path}",
                                    timeout=10) as answer:
            return json.loads(answer.read())

    def stop_app(self):
        if self.app and self.app.poll() is None:
            self.app.send_signal(signal.SIGTERM)
            try:
                self.app.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()

    def stop_all(self):
        self.stop_app()
        if self.proxy:
            self.proxy.stop()
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def keep_logs(self):
        for path, name in ((getattr(self, "app_log", None), "tallyvane.log"),
                           (getattr(self, "server_log", None), "devserver.log")):
            if path and os.path.exists(path):
                shutil.copy(path, os.path.join(self.artifacts, name))

    def remove_folders(self):
        shutil.rmtree(self.sandbox, ignore_errors=True)
        shutil.rmtree(self.server_folder, ignore_errors=True)


# The keychain ------------------------------------------------------------------------------

def keychain_items():
    """Every item of every collection of the session's Secret Service: (label, attributes)."""
    from gi.repository import Gio, GLib

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def get(path, interface, prop):
        reply = bus.call_sync("org.freedesktop.secrets", path, "org.freedesktop.DBus.Properties",
                              "Get", GLib.Variant("(ss)", (interface, prop)),
                              GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 10000, None)
        return reply.unpack()[0]

    items = []
    for collection in get("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Collections"):
        for item in get(collection, "org.freedesktop.Secret.Collection", "Items"):
            items.append((get(item, "org.freedesktop.Secret.Item", "Label"),
                          get(item, "org.freedesktop.Secret.Item", "Attributes")))
    return items


def program_items():
    return [item for item in keychain_items()
            if PROGRAM.lower() in (item[0] + " " + " ".join(item[1].values())).lower()]


# Secrets in files --------------------------------------------------------------------------

def files_holding(folders, secrets):
    """(path, which) for every file under the folders that holds one of the secrets, in UTF-8 or
    UTF-16. `secrets` maps a printable description to the secret; secrets are never printed."""
    patterns = []
    for description, secret in secrets.items():
        for encoding in ("utf-8", "utf-16-le", "utf-16-be"):
            patterns.append((description, secret.encode(encoding)))
    found = []
    for folder in folders:
        for base, _dirs, names in os.walk(folder):
            for name in names:
                path = os.path.join(base, name)
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                try:
                    with open(path, "rb") as handle:
                        data = handle.read()
                except OSError:
                    continue
                for description, needle in patterns:
                    if needle in data:
                        found.append((path, description))
                        break
    return found


# The steps ---------------------------------------------------------------------------------

class Scenario:
    def __init__(self, run, ui, texts):
        self.run = run
        self.ui = ui
        self.t = texts
        self.invoice_numbers = []

    def step(self, title):
        log(f"step: {title}")

    def sign_in(self):
        self.step("sign in as the demo account")
        ui, t = self.ui, self.t
        user = ui.wait(t["username"], ENTRY, timeout=40)
        ui.type_into(user, DEMO_USER)
        password = ui.wait(t["password"], PASSWORD)
        ui.type_into(password, DEMO_PASSWORD, secret=True)
        shown = ui.text_of(password) or ""
        if DEMO_PASSWORD in shown:
            raise UiError("the password field gives the password through the text interface")
        ui.press_named(t["login"], BUTTON)
        clients = ui.wait(t["clients"], TAB, timeout=30, what="the main tabs after signing in")
        # The tab shown is the selected one, for assistive technology too.
        ui.wait_until(lambda: pyatspi.STATE_SELECTED in states_of(clients), what="the clients tab selected")
        if pyatspi.STATE_SELECTED in states_of(ui.wait(t["invoices"], TAB)):
            raise UiError("the invoices tab is reported selected on the clients tab")
        items = program_items()
        if not items:
            raise UiError("signed in, yet the keychain holds no item of the program "
                          "(the keychain query would prove nothing afterwards)")
        log(f"  signed in; the keychain holds {len(items)} item(s) of the program")

    def statement(self):
        ui, t = self.ui, self.t
        self.step("open a customer's details through the name link")
        # The name is the link's own name; what it leads to is its description.
        link = ui.wait_until(
            lambda: next((n for n in ui.find_all(None, ("link", "label"))
                          if (n.description or "") == t["client_details"]), None),
            what="a customer's name link", timeout=30)
        ui.press(link)
        ui.wait(t["contact_info"], LABEL, timeout=30, what="the client's details")
        ui.press_named(t["back"], BUTTON)
        self.step("open a customer's statement")
        ui.press_named(t["statement"], BUTTON, timeout=30, what="a customer's statement button")
        ui.wait(t["total_balance"], LABEL, timeout=30, what="the statement's total balance")
        ui.press_named(t["close"], BUTTON)
        ui.wait(t["statement"], BUTTON, what="the customers list again")

    def open_tab(self, key):
        self.ui.press_named(self.t[key], TAB)

    def invoice_cards(self):
        # The cards of the list are named by invoice number.
        return {name_of(n) for n in self.ui.find_all(None, ("list item", "push button"))
                if re.fullmatch(r"[A-Z]{2,}[-A-Z0-9/]*\d", name_of(n) or "")}

    def choose_first(self, combo_name):
        """Chooses the first entry of a drop-down by keyboard, as Qt Quick's box offers no
        action to open it: focus it, then Down."""
        ui = self.ui
        combo = ui.wait(combo_name, COMBO)
        ui.focus(combo)
        ui.keys("Down")

    def new_invoice(self, save_key):
        ui, t = self.ui, self.t
        before = self.invoice_cards()
        ui.press_named(t["add_invoice"], BUTTON)
        ui.wait(t["customer_name"], COMBO, timeout=30)
        self.choose_first(t["customer_name"])
        if not ui.find_all(t["select_item"], COMBO):
            ui.press_named(t["add_item"], BUTTON)
        self.choose_first(t["select_item"])
        ui.type_into(ui.wait(t["quantity"] + " 1", ENTRY, scrolled_out=True), "2")
        ui.press_named(t[save_key], BUTTON)
        ui.wait(t["add_invoice"], BUTTON, timeout=30, what="the invoices list after saving")
        new = ui.wait_until(lambda: self.invoice_cards() - before, "the new invoice in the list")
        number = sorted(new)[0]
        self.invoice_numbers.append(number)
        log(f"  the list shows the new invoice {number}")
        return number

    def invoices(self):
        self.step("create an invoice saved as a draft")
        self.open_tab("invoices")
        self.ui.wait(self.t["add_invoice"], BUTTON, timeout=30)
        self.ui.wait_until(lambda: self.invoice_cards(), "the first invoices", timeout=30)
        draft = self.new_invoice("save_draft")
        self.step("create an invoice that is sent")
        sent = self.new_invoice("send_invoice")
        self.step("the invoices list shows both")
        cards = self.invoice_cards()
        if draft not in cards or sent not in cards:
            raise UiError(f"the list lacks a new invoice: {draft}, {sent}")
        return sent

    def invoice_details(self, number):
        ui, t = self.ui, self.t
        self.step(f"open the details of {number}")
        ui.press_named(number, ("list item", "push button"))
        ui.wait(t["invoice_details"], LABEL, timeout=30)
        self.step("mark it paid")
        ui.press_named(t["mark_paid"], BUTTON, timeout=30)
        ui.wait(t["paid"], LABEL, timeout=30, what="the paid status")
        self.step("save its PDF")
        downloads = os.path.join(self.run.env["HOME"], "Downloads")
        ui.press_named(t["more_options"], BUTTON)
        ui.press_named(t["download_pdf"], MENU_ITEM)
        pdf = ui.wait_until(lambda: glob.glob(os.path.join(downloads, "*.pdf")), "the saved PDF",
                            timeout=30)[0]
        with open(pdf, "rb") as document:
            if document.read(4) != b"%PDF":
                raise UiError(f"{pdf} is not a PDF")
        log(f"  saved {os.path.basename(pdf)} ({os.path.getsize(pdf)} bytes)")
        ui.press_named(t["back"], BUTTON)
        ui.wait(t["add_invoice"], BUTTON, timeout=30)

    def payment(self):
        ui, t = self.ui, self.t
        self.step("record a payment")
        self.open_tab("payments")
        ui.press_named(t["add_payment"], BUTTON, timeout=30)
        ui.type_into(ui.wait(t["amount"], ENTRY, timeout=30), "150")
        self.choose_first(t["customer_name"])
        ui.press_named(t["save"], BUTTON, scrolled_out=True)
        ui.wait(t["add_payment"], BUTTON, timeout=30, what="the payments list after saving")

    def journal_entry(self):
        ui, t = self.ui, self.t
        self.step("create a journal entry")
        ui.press_named(t["more_options"], BUTTON)
        ui.press_named(t["add_journal_entry"], MENU_ITEM)
        ui.type_into(ui.wait(t["description"], ENTRY, timeout=30), "E2E opening balance")
        accounts = ui.find_all(t["account"], ENTRY, scrolled_out=True)
        debits = ui.find_all(t["debit"], ENTRY, scrolled_out=True)
        credits = ui.find_all(t["credit"], ENTRY, scrolled_out=True)
        if len(accounts) < 2:
            ui.press_named(t["add_line"], BUTTON)
            accounts = ui.find_all(t["account"], ENTRY, scrolled_out=True)
            debits = ui.find_all(t["debit"], ENTRY, scrolled_out=True)
            credits = ui.find_all(t["credit"], ENTRY, scrolled_out=True)
        ui.type_into(accounts[0], "1000 Cash")
        ui.type_into(debits[0], "250")
        ui.type_into(accounts[1], "3000 Capital")
        ui.type_into(credits[1], "250")
        ui.press_named(t["save"], BUTTON, scrolled_out=True)
        ui.wait_gone(t["add_journal_entry"], LABEL, timeout=30, what="the journal entry editor")

        self.step("open the entry by its link and edit it")
        self.run.open_link("tallyvane:/journal-entries/je-1101")
        ui.press_named(t["edit"], BUTTON, timeout=30)
        ui.wait(t["edit_journal_entry"], LABEL, timeout=30)
        ui.type_into(ui.wait(t["description"], ENTRY, timeout=30), "E2E opening balance, edited")
        ui.press_named(t["save"], BUTTON, scrolled_out=True)
        ui.wait(re.compile(r"E2E opening balance, edited"), LABEL, timeout=30,
                what="the edited description on the details")
        ui.press_named(t["back"], BUTTON)
        ui.wait(t["settings"], TAB, timeout=30, what="the main tabs again")

    def sync(self):
        ui, t = self.ui, self.t
        self.step("sync the queue")
        self.open_tab("settings")
        # The sync card sits below the settings' rows: it may be scrolled out of the window.
        ui.press_named(t["sync_now"], BUTTON, timeout=30, scrolled_out=True)
        ui.wait(t["all_synced"], LABEL, timeout=30, what="nothing pending on the sync card", scrolled_out=True)
        requests = self.run.admin("requests")["data"]
        syncs = [r for r in requests if r.get("method") == "POST" and r.get("path") == "/v1/sync"]
        operations = sum(len((r.get("body") or {}).get("operations") or []) for r in syncs)
        if not operations:
            raise UiError("the back end received no queued operation")
        log(f"  the back end received {operations} queued operation(s) in {len(syncs)} sync(s); "
            f"the card says nothing is pending")

    def sign_out(self):
        ui, t = self.ui, self.t
        self.step("sign out")
        ui.press_named(t["logout"], BUTTON + ("list item",))
        dialog = ui.wait(None, ("dialog",), what="the sign-out confirmation")
        ui.press_named(t["logout"], BUTTON, root=dialog)
        ui.wait(t["login"], BUTTON, timeout=30, what="the sign-in screen")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--devserver", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()

    run = Run(args)
    ui = None
    failed = False
    try:
        texts = Texts(args.source)
        run.choose_english()
        run.start_session_services()
        run.start_server()
        run.start_app()
        ui = Ui(run.app.pid, log)
        ui.app(timeout=40)
        scenario = Scenario(run, ui, texts)
        scenario.sign_in()
        scenario.statement()
        sent = scenario.invoices()
        scenario.invoice_details(sent)
        scenario.payment()
        scenario.journal_entry()
        scenario.sync()
        scenario.sign_out()
        log("step: close the window")
        run.stop_app()

        log("check: the keychain holds no secret of the program")
        left = program_items()
        if left:
            raise UiError(f"after signing out the keychain still holds {len(left)} item(s) of the "
                          f"program: {[label for label, _ in left]}")
        log("check: no token or password in any file of the run")
        tokens = run.proxy.known_tokens()
        if not tokens:
            raise UiError("the pass-through saw no token: the file check would prove nothing")
        secrets = {"the demo password": DEMO_PASSWORD, "an access token header": JWT_HEADER}
        for i, token in enumerate(sorted(tokens)):
            secrets[f"a token handed out by the back end (#{i + 1})"] = token
        leaks = files_holding([run.sandbox, run.server_folder], secrets)
        if leaks:
            raise UiError("secrets in files of the run: " + "; ".join(
                f"{os.path.relpath(p, run.sandbox)} holds {what}" for p, what in leaks))
        log(f"  {len(tokens)} token(s) and the password looked for; none found")
        log("passed")
    except BaseException as error:
        failed = True
        log(f"FAILED: {error}")
        traceback.print_exc()
        if ui is not None:
            ui.dump(os.path.join(run.artifacts, "accessible-tree.txt"))
        subprocess.run(["import", "-window", "root", os.path.join(run.artifacts, "failure.png")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        print(f"Accessible tree and screenshot: {run.artifacts}", flush=True)
    finally:
        run.stop_all()
        run.keep_logs()
        run.remove_folders()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
