"""Drives one application window through the accessibility tree (AT-SPI), by accessible name
and role only: finds controls with polling and a time-out, presses them through the Action
interface, types through the EditableText interface (key synthesis when a field has none)."""

import re
import subprocess
import time

import pyatspi

# Action names that press a control, in order of preference (Qt names them "Press", "Toggle").
PRESS_ACTIONS = ("press", "click", "activate", "toggle")


class UiError(AssertionError):
    pass


def _safe(call, default=None):
    try:
        return call()
    except Exception:  # a node can vanish between two calls
        return default


def name_of(node):
    return _safe(lambda: node.name, "") or ""


def role_of(node):
    return _safe(lambda: node.getRoleName(), "") or ""


def states_of(node):
    state_set = _safe(lambda: node.getState())
    if state_set is None:
        return set()
    return set(_safe(lambda: state_set.getStates(), []) or [])


def is_showing(node):
    states = states_of(node)
    return pyatspi.STATE_SHOWING in states or pyatspi.STATE_VISIBLE in states


def children_of(node):
    count = _safe(lambda: node.childCount, 0) or 0
    result = []
    for i in range(count):
        child = _safe(lambda: node.getChildAtIndex(i))
        if child is not None:
            result.append(child)
    return result


def _matches_name(node_name, wanted, exact):
    if wanted is None:
        return True
    if isinstance(wanted, re.Pattern):
        return wanted.search(node_name) is not None
    if exact:
        return node_name == wanted
    return wanted in node_name


def _matches_role(node_role, roles):
    if roles is None:
        return True
    if isinstance(roles, str):
        roles = (roles,)
    return node_role in roles


class Ui:
    def __init__(self, pid, log, default_timeout=20.0):
        self.pid = pid
        self.log = log
        self.default_timeout = default_timeout
        self._app = None

    # The application ----------------------------------------------------------------------

    def app(self, timeout=30.0):
        if self._app is not None and _safe(lambda: self._app.childCount) is not None:
            return self._app
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            desktop = pyatspi.Registry.getDesktop(0)
            for candidate in children_of(desktop):
                if _safe(lambda: candidate.get_process_id()) == self.pid:
                    self._app = candidate
                    return candidate
            time.sleep(0.2)
        raise UiError("the application never appeared on the accessibility bus")

    def nodes(self, root=None, showing_only=True, scrolled_out=False):
        """Every node under root (the application by default), depth first. Subtrees that are
        not showing are skipped: pages under the top of the stack and closed popups. With
        `scrolled_out`, a control that is not showing itself but sits in a showing container (a
        field scrolled out of its list's view, still focusable) is included too."""
        root = root if root is not None else self.app()
        stack = [root]
        while stack:
            node = stack.pop()
            yield node
            kids = children_of(node)
            if showing_only:
                hidden = [k for k in kids if not is_showing(k)] if scrolled_out else []
                kids = [k for k in kids if is_showing(k)]
                for k in hidden:
                    yield k
            stack.extend(reversed(kids))

    # Finding ------------------------------------------------------------------------------

    def find_all(self, name=None, roles=None, exact=True, root=None, scrolled_out=False):
        return [
            node
            for node in self.nodes(root, scrolled_out=scrolled_out)
            if _matches_role(role_of(node), roles) and _matches_name(name_of(node), name, exact)
        ]

    def wait(self, name=None, roles=None, exact=True, timeout=None, root=None, what=None,
             enabled=False, scrolled_out=False):
        """The first showing node with that name and role, polling until the time-out."""
        timeout = self.default_timeout if timeout is None else timeout
        deadline = time.monotonic() + timeout
        while True:
            found = self.find_all(name, roles, exact, root, scrolled_out)
            if enabled:
                found = [n for n in found if pyatspi.STATE_ENABLED in states_of(n)]
            if found:
                return found[0]
            if time.monotonic() >= deadline:
                label = what or f"{roles or 'any role'} named {name!r}"
                raise UiError(f"not found within {timeout:.0f} s: {label}")
            time.sleep(0.25)

    def wait_gone(self, name=None, roles=None, exact=True, timeout=None, what=None):
        timeout = self.default_timeout if timeout is None else timeout
        deadline = time.monotonic() + timeout
        while self.find_all(name, roles, exact):
            if time.monotonic() >= deadline:
                raise UiError(f"still shown after {timeout:.0f} s: {what or name!r}")
            time.sleep(0.25)

    def wait_until(self, condition, what, timeout=None):
        timeout = self.default_timeout if timeout is None else timeout
        deadline = time.monotonic() + timeout
        while True:
            value = _safe(condition)
            if value:
                return value
            if time.monotonic() >= deadline:
                raise UiError(f"not within {timeout:.0f} s: {what}")
            time.sleep(0.25)

    # Acting -------------------------------------------------------------------------------

    def actions_of(self, node):
        action = _safe(lambda: node.queryAction())
        if action is None:
            return []
        return [(_safe(lambda: action.getName(i), "") or "").lower() for i in range(action.nActions)]

    def do_action(self, node, wanted):
        action = _safe(lambda: node.queryAction())
        if action is None:
            raise UiError(f"{role_of(node)} {name_of(node)!r} has no Action interface")
        names = [(action.getName(i) or "").lower() for i in range(action.nActions)]
        for choice in wanted:
            if choice in names:
                if not action.doAction(names.index(choice)):
                    raise UiError(f"{role_of(node)} {name_of(node)!r} refused the action {choice!r}")
                return
        raise UiError(f"{role_of(node)} {name_of(node)!r} offers no {wanted[0]!r} action "
                      f"(it has {names})")

    def press(self, node):
        if pyatspi.STATE_ENABLED not in states_of(node):
            raise UiError(f"{role_of(node)} {name_of(node)!r} is disabled")
        self.do_action(node, PRESS_ACTIONS)

    def press_named(self, name, roles=None, exact=True, timeout=None, what=None, root=None,
                    scrolled_out=False):
        node = self.wait(name, roles, exact, timeout, root=root, what=what, enabled=True,
                         scrolled_out=scrolled_out)
        self.press(node)
        return node

    def focus(self, node):
        if "setfocus" in self.actions_of(node):
            self.do_action(node, ("setfocus",))
        else:
            component = _safe(lambda: node.queryComponent())
            if component is None or not component.grabFocus():
                raise UiError(f"{role_of(node)} {name_of(node)!r} cannot take the focus")
        self.wait_until(lambda: pyatspi.STATE_FOCUSED in states_of(node),
                        f"focus on {name_of(node)!r}", timeout=5)

    def text_of(self, node):
        text = _safe(lambda: node.queryText())
        if text is None:
            return None
        return _safe(lambda: text.getText(0, -1))

    def type_into(self, node, value, secret=False):
        """Replaces the field's text. Through EditableText when the field offers it, else by
        focusing it and synthesising keys. A secret is never read back."""
        editable = _safe(lambda: node.queryEditableText())
        if editable is not None and _safe(lambda: editable.setTextContents(value)):
            if secret or self.text_of(node) == value:
                return
        self.focus(node)
        self.keys("ctrl+a", "BackSpace")
        subprocess.run(["xdotool", "type", "--delay", "15", "--", value], check=True)
        if not secret:
            self.wait_until(lambda: self.text_of(node) == value,
                            f"{name_of(node)!r} to hold the typed text", timeout=5)

    def keys(self, *names):
        subprocess.run(["xdotool", "key", "--delay", "40", *names], check=True)

    # Reporting ----------------------------------------------------------------------------

    def dump(self, path):
        """Writes the whole tree (hidden parts too) with role, name, states and actions."""
        lines = []

        def visit(node, depth):
            states = sorted(pyatspi.stateToString(s) if hasattr(pyatspi, "stateToString")
                            else str(s) for s in states_of(node))
            actions = self.actions_of(node)
            lines.append("  " * depth + f"[{role_of(node)}] {name_of(node)!r} "
                         f"states={','.join(str(s) for s in states)}"
                         + (f" actions={actions}" if actions else ""))
            if depth < 60:
                for child in children_of(node):
                    visit(child, depth + 1)

        try:
            visit(self.app(timeout=2), 0)
        except Exception as error:  # the dump must never hide the first failure
            lines.append(f"(the tree could not be read further: {error})")
        with open(path, "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")
