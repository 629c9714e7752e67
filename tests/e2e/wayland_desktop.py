"""A private headless Wayland desktop for end-to-end tests: sway with software rendering,
PipeWire and the desktop portal (wlr and gtk backends), all on a session bus of their own,
and a virtual pointer and keyboard to drive it.

sway refuses to run as root, so when the tests run as root the whole session (and the
program under test) runs as a system user of its own, created on first use; otherwise
it runs as the current user. That user may not be able to read the checkout or the build
tree (a clone inside a 0700 folder): every script, helper and program it runs is copied
into the desktop's own folder first (WaylandDesktop.share), and a file it still cannot read
is named in the error. Every process is started here and stopped at exit.
"""

import json
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from harness import BINARY, wait_until

HERE = Path(__file__).resolve().parent
SESSION_SCRIPT = HERE / "wayland" / "session.py"
# Imported by both session scripts (the first imports the second): shared into the same
# folder as each.
SESSION_SUPPORT = HERE / "wayland" / "session_support.py"
WAITING = HERE / "waiting.py"
ACCESS_AGENT = HERE / "wayland" / "access_agent.py"
POINTER_CLIENT = Path(os.environ.get("GLYPHWELL_VIRTUAL_INPUT", ""))
KDE_INPUT_CLIENT = Path(os.environ.get("GLYPHWELL_FAKE_INPUT", ""))
TEST_USER = "glyphwell-wayland"
NO_ACTIVATION_BUS = """<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""
# xdg-desktop-portal-wlr writes every shot to this one path.
PORTAL_SHOT = Path("/tmp/out.png")


def session_answer(session):
    """The JSON line a session script prints once its desktop is up (or with its error).
    Services the session bus starts write to the same output: the first line that opens
    an object is the answer."""
    for raw in session.stdout:
        line = raw.decode(errors="replace")
        if line.startswith("{"):
            return json.loads(line)
    return {"error": "the session ended at once"}


def session_user():
    """(uid, gid) the session runs as: the current user, or a system user of our own for root."""
    if os.geteuid() != 0:
        return os.geteuid(), os.getegid()
    try:
        entry = pwd.getpwnam(TEST_USER)
    except KeyError:
        made = subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                               "--shell", "/usr/sbin/nologin", TEST_USER], capture_output=True, check=False)
        try:  # another test, started at the same time, may have made it first
            entry = pwd.getpwnam(TEST_USER)
        except KeyError:
            raise RuntimeError(f"cannot make the user {TEST_USER}: {made.stderr.decode(errors='replace')}")
    return entry.pw_uid, entry.pw_gid


# Run as the session's user: for each path given, the first folder on its way that the user
# cannot enter, or the path itself if it cannot read it; one JSON list of [path, blocker].
UNREADABLE_CHECK = """
import json, os, sys
found = []
for path in sys.argv[1:]:
    parts = path.split("/")
    blocker = next(("/".join(parts[:n]) or "/" for n in range(1, len(parts))
                    if not os.access("/".join(parts[:n]) or "/", os.X_OK)), None)
    if blocker is None and not os.access(path, os.R_OK):
        blocker = path
    if blocker:
        found.append([path, blocker])
print(json.dumps(found))
"""


def close_piped_helper(process):
    """Ends a helper that stops when its stdin closes; kills it after 5 s."""
    if process.poll() is None:
        process.stdin.close()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    for stream in (process.stdout, process.stderr):
        if stream:
            stream.close()


class WaylandDesktop:
    """sway with `outputs` (a list of (width, height, scale)), side by side left to right."""

    def __init__(self, outputs=((1280, 800, 1),), portal=True):
        self.outputs = list(outputs)
        self.portal = portal
        self.uid, self.gid = session_user()
        self.folder = Path(tempfile.mkdtemp(prefix="glyphwell-wayland-"))
        self.shared = {}
        self.session = None
        self.environment = None
        self.pointer = None
        self.agent = None

    # -- running things as the session's user ------------------------------------------

    def as_user(self, command):
        if os.geteuid() == self.uid:
            return list(command)
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--init-groups",
                "--reset-env"] + list(command)

    def give(self, path):
        """Hands a file or folder made by the test to the session's user."""
        os.chown(path, self.uid, self.gid)

    def user_name(self):
        try:
            return pwd.getpwuid(self.uid).pw_name
        except KeyError:
            return f"uid {self.uid}"

    def require_readable(self, *paths):
        """Raises an error that names each path the session's user cannot read, and the
        folder on its way that is closed to that user."""
        if os.geteuid() == self.uid:
            return
        result = subprocess.run(self.as_user(["/usr/bin/python3", "-c", UNREADABLE_CHECK,
                                              *map(str, paths)]),
                                capture_output=True, timeout=20, check=False, cwd="/")
        if result.returncode != 0:
            raise RuntimeError("cannot check what the Wayland desktop's user can read: " +
                               result.stderr.decode(errors="replace"))
        unreadable = json.loads(result.stdout)
        if unreadable:
            reasons = "; ".join(path if blocker == path else f"{path} (the folder {blocker} is closed to it)"
                                for path, blocker in unreadable)
            raise RuntimeError(f"the Wayland desktop's user {self.user_name()} cannot read {reasons}")

    def share(self, source, name=None):
        """A copy of a file or folder of the checkout or the build tree in the desktop's own
        folder, readable by the session's user (who may not reach the original); made once."""
        source = Path(source)
        if source not in self.shared:
            target = self.folder / "shared" / (name or source.name)
            target.parent.mkdir(mode=0o755, exist_ok=True)
            if source.is_dir():
                shutil.copytree(source, target)
            else:
                shutil.copy2(source, target)
            for path in [target, *(target.rglob("*") if target.is_dir() else [])]:
                path.chmod(path.stat().st_mode | 0o444 | (0o111 if path.is_dir() else 0))
            self.require_readable(target)
            self.shared[source] = target
        return self.shared[source]

    def env(self):
        environment = {key: value for key, value in os.environ.items()
                       if key in ("PATH", "LANG", "LC_ALL", "PYTHONDONTWRITEBYTECODE")}
        environment.update(self.environment or {})
        environment["HOME"] = str(self.folder)
        return environment

    def run(self, *command, check=True, timeout=20):
        result = subprocess.run(self.as_user(["env"] + [f"{k}={v}" for k, v in self.env().items()] +
                                             list(map(str, command))),
                                capture_output=True, timeout=timeout, check=False, cwd=self.folder)
        if check and result.returncode != 0:
            raise RuntimeError(f"{command} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout

    def popen(self, command, **kwargs):
        # The test's own folder may be closed to the session's user: start in the desktop's.
        kwargs.setdefault("cwd", self.folder)
        return subprocess.Popen(self.as_user(["env"] + [f"{k}={v}" for k, v in self.env().items()] +
                                             list(map(str, command))), **kwargs)

    # -- the session ----------------------------------------------------------------------

    def __enter__(self):
        os.chmod(self.folder, 0o755)
        self.require_readable(self.folder)
        # The desktop's home: its settings, caches and Pictures folder are written there.
        self.give(self.folder)
        runtime = self.folder / "runtime"
        runtime.mkdir(mode=0o700)
        self.give(runtime)
        logs = self.folder / "logs"
        logs.mkdir()
        self.give(logs)
        config = self.folder / "sway.conf"
        lines = ["seat seat0 hide_cursor 100", "default_border none", "focus_follows_mouse no"]
        x = 0
        for index, (width, height, scale) in enumerate(self.outputs, start=1):
            lines.append(f"output HEADLESS-{index} mode --custom {width}x{height} position {x} 0 scale {scale}")
            x += width // scale
        config.write_text("\n".join(lines) + "\n")
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.folder),
                       "XDG_RUNTIME_DIR": str(runtime), "XDG_CURRENT_DESKTOP": "sway",
                       "WLR_HEADLESS_OUTPUTS": str(len(self.outputs)), "LANG": "C.UTF-8"}
        bus = ["dbus-run-session"]
        self.share(SESSION_SUPPORT)
        self.share(WAITING)
        inside = ["/usr/bin/python3", str(self.share(SESSION_SCRIPT)), str(config), str(logs)]
        if not self.portal:
            # A session bus that starts no service by itself: no portal can come up on demand.
            bus_config = self.folder / "bus.conf"
            bus_config.write_text(NO_ACTIVATION_BUS)
            bus += [f"--config-file={bus_config}"]
            inside += ["--no-portal"]
        # What the session writes besides its answer (Python's own complaints among it) is
        # kept with the logs.
        with open(logs / "session.log", "wb") as session_log:
            self.session = subprocess.Popen(
                self.as_user(["env"] + [f"{k}={v}" for k, v in environment.items()] + bus + ["--"] + inside),
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=session_log, start_new_session=True,
                cwd=self.folder)
        answer = session_answer(self.session)
        if "error" in answer:
            self.__exit__()
            raise RuntimeError(f"the Wayland desktop did not start: {answer['error']}; logs:\n{self.logs()}")
        self.environment = answer
        return self

    def logs(self):
        texts = []
        for log in sorted((self.folder / "logs").glob("*.log")):
            texts.append(f"--- {log.name}\n{log.read_text(errors='replace')[-3000:]}")
        return "\n".join(texts)

    def __exit__(self, *exc):
        if self.pointer:
            self.pointer.close()
            self.pointer = None
        if self.agent:
            self.agent.close()
            self.agent = None
        if self.session:
            try:
                self.session.stdin.close()
                self.session.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.session.pid, signal.SIGKILL)
                self.session.wait()
            self.session.stdout.close()
            self.session = None
        shutil.rmtree(self.folder, ignore_errors=True)

    # -- the desktop ----------------------------------------------------------------------

    def swaymsg(self, *arguments):
        return self.run("swaymsg", *arguments).decode()

    def outputs_info(self):
        return json.loads(self.run("swaymsg", "-r", "-t", "get_outputs"))

    def show_picture(self, path):
        """Paints the picture as every output's background, pixel for pixel from its corner;
        returns once the first output shows it (its corner, and at scale 1 the far corner)."""
        from PIL import Image  # only the tests that show a picture need Pillow

        self.give(path)
        self.swaymsg("output", "*", "bg", str(path), "tile")
        width, height, scale = self.outputs[0]
        with Image.open(path) as picture:
            rgb = picture.convert("RGB")
            corners = [(0, 0)]
            if scale == 1:
                corners.append((min(rgb.width, width) - 1, min(rgb.height, height) - 1))
            expected = [rgb.getpixel(point) for point in corners]

        def shown():
            shot_path = self.screenshot(self.folder / "shots" / "background.png", output="HEADLESS-1")
            with Image.open(shot_path) as shot:
                return [shot.convert("RGB").getpixel(point) for point in corners] == expected

        wait_until(shown, 15, interval=0.1, what="the desktop picture")

    def screenshot(self, path, output=None):
        """The desktop as the compositor shows it (grim), as a PNG file."""
        Path(path).parent.mkdir(exist_ok=True)
        self.give(Path(path).parent)
        self.run("grim", *(["-o", output] if output else []), str(path))
        return Path(path)

    def layout_size(self):
        """The layout's size in logical pixels: the outputs side by side."""
        return (sum(width // scale for width, _, scale in self.outputs),
                max(height // scale for _, height, scale in self.outputs))

    def virtual_input(self):
        if self.pointer is None:
            self.pointer = VirtualInput(self)
        return self.pointer

    def windows(self):
        """(app_id or name, x, y, width, height, fullscreen) of every mapped window."""
        tree = json.loads(self.run("swaymsg", "-r", "-t", "get_tree"))
        found = []

        def walk(node):
            if node.get("pid") and node.get("visible", True):
                rect = node["rect"]
                found.append((node.get("name"), node.get("pid"), rect["x"], rect["y"], rect["width"],
                              rect["height"], node.get("fullscreen_mode", 0)))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(tree)
        return found


class AccessAgent:
    """wayland/access_agent.py, run as the session's user: the program's widgets through AT-SPI."""

    def __init__(self, desktop):
        self.process = desktop.popen(["/usr/bin/python3", desktop.share(ACCESS_AGENT)],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self._answer()

    def _answer(self):
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("the accessibility agent ended")
        answer = json.loads(line)
        if "error" in answer:
            raise RuntimeError(f"accessibility: {answer['error']}")
        return answer.get("ok")

    def ask(self, **command):
        self.process.stdin.write(json.dumps(command).encode() + b"\n")
        self.process.stdin.flush()
        return self._answer()

    def close(self):
        close_piped_helper(self.process)


class WaylandProgram:
    """The real program in a folder of its own, run as the session's user with Qt's Wayland
    platform; its widgets are reached through AT-SPI. The built-in recogniser's module and
    models sit beside it, where it looks first: the session's user may not reach the build
    tree's."""

    def __init__(self, desktop, files=None, extra_env=None):
        self.desktop = desktop
        self.folder = desktop.folder / f"program-{time.monotonic_ns()}"
        self.folder.mkdir()
        self.binary = self.folder / "glyphwell"
        # Links to the desktop's one copy, which stays root's: the user owns only what the
        # program may write (its folder, its files, its data).
        for source in [BINARY, *(path for path in BINARY.parent.glob("*glyphwell_ppocr*") if path.is_file())]:
            os.link(desktop.share(source), self.folder / source.name)
        if (BINARY.parent / "models").is_dir():
            os.symlink(desktop.share(BINARY.parent / "models"), self.folder / "models")
        desktop.give(self.folder)
        for name, content in (files or {}).items():
            data = content.encode("utf-8") if isinstance(content, str) else content
            (self.folder / name).write_bytes(data)
            desktop.give(self.folder / name)
        (self.folder / "data").mkdir()
        desktop.give(self.folder / "data")
        self.extra_env = dict(extra_env or {})
        self.process = None
        self.agent = None

    def command(self, *arguments):
        environment = {"QT_QPA_PLATFORM": "wayland", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                       "XDG_DATA_HOME": str(self.folder / "data"), "LANG": "zh_CN.UTF-8",
                       "QT_WAYLAND_DISABLE_WINDOWDECORATION": "1"}
        environment.update(self.extra_env)
        return (["env", "-C", str(self.folder)] + [f"{k}={v}" for k, v in environment.items()] +
                [self.binary, *arguments])

    def run_again(self, *arguments, timeout=20):
        """The program once more in the same session with these arguments, waited for:
        (exit code, standard error)."""
        process = self.desktop.popen(self.command(*arguments), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)
        _, errors = process.communicate(timeout=timeout)
        return process.returncode, errors

    def start(self):
        self.process = self.desktop.popen(self.command(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if self.desktop.agent is None:
            self.desktop.agent = AccessAgent(self.desktop)
        self.agent = self.desktop.agent
        wait_until(lambda: self.main_window(), 20, what="the main window")
        return self

    @property
    def pid(self):
        # setpriv and env replace themselves with the program: the same process.
        return self.process.pid

    def windows(self):
        return [w for w in self.desktop.windows() if w[1] == self.pid]

    def main_window(self):
        if isinstance(self.desktop, DesktopShell):
            return next((w for w in self.agent.ask(windows=True, pid=self.pid) if w[0] == "frame"), None)
        return next((w for w in self.windows() if w[0] and w[0].startswith("Glyphwell")), None)

    def overlays(self):
        if isinstance(self.desktop, DesktopShell):
            return [w for w in self.agent.ask(windows=True, pid=self.pid) if w[1] == "LayeredWindow"]
        return [w for w in self.windows() if w[0] == "LayeredWindow"]

    def status(self):
        return self.agent.ask(status=True, pid=self.pid)

    def press(self, button):
        self.agent.ask(press=button, pid=self.pid)

    def find_button(self, button):
        """Finds a push button for click_found_button: the search is not part of the click."""
        self.agent.ask(find=button, pid=self.pid)

    def click_found_button(self):
        self.agent.ask(click=True)

    def dialogs(self):
        return self.agent.ask(dialogs=True, pid=self.pid)

    def close_dialog(self, button="确定"):
        self.agent.ask(close=button, pid=self.pid)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process and self.process.stderr:
            self.process.stderr.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class VirtualInput:
    """Our own zwlr_virtual_pointer_v1 / zwp_virtual_keyboard_v1 client, kept alive and fed
    one command a line."""

    def __init__(self, desktop):
        if not POINTER_CLIENT.is_file():
            raise RuntimeError("GLYPHWELL_VIRTUAL_INPUT does not name the virtual input client")
        width, height = desktop.layout_size()
        self.process = desktop.popen([desktop.share(POINTER_CLIENT), width, height], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if self.process.stdout.readline().strip() != b"ready":
            raise RuntimeError("the virtual input client did not start: " +
                               self.process.stderr.read().decode(errors="replace"))

    def send(self, line):
        self.process.stdin.write(line.encode() + b"\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if answer != b"ok":
            raise RuntimeError(f"virtual input: {line!r} gave {answer!r}")

    def move(self, x, y):
        self.send(f"move {x} {y}")

    def press(self):
        self.send("press")

    def release(self):
        self.send("release")

    def key(self, code):
        """A key press and release; `code` is the Linux input code (1 = Esc)."""
        self.send(f"key {code}")

    def close(self):
        close_piped_helper(self.process)


class DesktopShell(WaylandDesktop):
    """A headless GNOME Shell ("gnome") or KDE Plasma's KWin ("kde") with its own portal
    backend, run like the sway desktop above; the program's windows are found through
    AT-SPI (neither desktop lists its windows to a client), the screen read back through the
    desktop's own screenshot interface, input given through the desktop's own interface.

    `settings`: (schema, key, value) gsettings written before GNOME Shell starts;
    `capture_shortcut`: the desktop's own custom shortcut (GNOME: "<Ctrl><Alt>g", a
    keybinding of its settings daemon; KDE: "Ctrl+Alt+G", a command of kglobalaccel's) that
    runs `self.folder / "capture-shortcut"`, a script the test writes.
    """

    def __init__(self, kind, size=(1280, 800), settings=(), capture_shortcut=None):
        super().__init__(outputs=[(size[0], size[1], 1)])
        self.kind = kind
        self.settings = list(settings)
        self.capture_shortcut = capture_shortcut
        self.shooter = None

    def __enter__(self):
        os.chmod(self.folder, 0o755)
        self.require_readable(self.folder)
        # The desktop's home: its settings, caches and Pictures folder are written there.
        self.give(self.folder)
        runtime = self.folder / "runtime"
        runtime.mkdir(mode=0o700)
        self.give(runtime)
        for name in ("logs", "portals", "shots"):
            (self.folder / name).mkdir()
            self.give(self.folder / name)
        wanted = {"gnome": ("gnome.portal", "gnome-shell.portal"), "kde": ("kde.portal",)}[self.kind]
        for name in wanted:
            shutil.copy(Path("/usr/share/xdg-desktop-portal/portals") / name, self.folder / "portals" / name)
        settings = list(self.settings)
        if self.capture_shortcut:
            script = self.folder / "capture-shortcut"
            script.write_text("#!/bin/sh\nexit 1\n")
            script.chmod(0o755)
            self.give(script)
        if self.capture_shortcut and self.kind == "kde":
            # As System Settings keeps a command's shortcut: a desktop file of kglobalaccel's.
            folder = self.folder / "share" / "kglobalaccel"
            folder.mkdir(parents=True)
            (folder / "glyphwell-capture.desktop").write_text(
                "[Desktop Entry]\nType=Application\nName=Glyphwell capture\n"
                f"Exec={script}\nX-KDE-Shortcuts={self.capture_shortcut}\n")
            for path in (self.folder / "share", folder, folder / "glyphwell-capture.desktop"):
                self.give(path)
        if self.capture_shortcut and self.kind == "gnome":
            path = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/capture/"
            settings += [("org.gnome.settings-daemon.plugins.media-keys", "custom-keybindings", f"['{path}']")]
            for key, value in (("name", "'Glyphwell'"), ("command", f"'{script}'"),
                               ("binding", f"'{self.capture_shortcut}'")):
                settings.append((f"org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:{path}", key,
                                 value))
        settings_file = self.folder / "settings.json"
        settings_file.write_text(json.dumps(settings))
        self.give(settings_file)
        width, height, _ = self.outputs[0]
        current = {"gnome": "GNOME", "kde": "KDE"}[self.kind]
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.folder),
                       "XDG_RUNTIME_DIR": str(runtime), "XDG_CURRENT_DESKTOP": current,
                       "XDG_SESSION_TYPE": "wayland", "LANG": "C.UTF-8",
                       "XDG_DATA_DIRS": f"{self.folder / 'share'}:/usr/local/share:/usr/share",
                       "XDG_CONFIG_HOME": str(self.folder / "config")}
        (self.folder / "share" / "applications").mkdir(parents=True, exist_ok=True)
        (self.folder / "config").mkdir(exist_ok=True)
        for path in (self.folder / "share", self.folder / "share" / "applications", self.folder / "config"):
            self.give(path)
        if self.kind == "kde":
            # KWin hands its fake-input protocol only to programs that a desktop file names.
            if KDE_INPUT_CLIENT.is_file():
                self.kde_input_client = self.share(KDE_INPUT_CLIENT)
                self.kde_grant("glyphwell-test-input", self.kde_input_client, "", "org_kde_kwin_fake_input")
            (self.folder / "Pictures").mkdir()
            self.give(self.folder / "Pictures")
        self.share(SESSION_SUPPORT)
        self.share(WAITING)
        inside = ["/usr/bin/python3", str(self.share(HERE / "wayland" / "desktop_session.py")), self.kind,
                  str(self.folder / "logs"), str(self.folder / "portals"), f"{width}x{height}", str(settings_file)]
        with open(self.folder / "logs" / "session.log", "wb") as session_log:
            self.session = subprocess.Popen(
                self.as_user(["env"] + [f"{k}={v}" for k, v in environment.items()] + ["dbus-run-session", "--"] +
                             inside),
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=session_log, start_new_session=True,
                cwd=self.folder)
        answer = session_answer(self.session)
        if "error" in answer:
            logs = self.logs()
            self.__exit__()
            raise RuntimeError(f"the {self.kind} desktop did not start: {answer['error']}; logs:\n{logs}")
        self.environment = answer
        for key in ("XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_SESSION_TYPE"):
            self.environment[key] = environment[key]
        self.shooter = self.popen(["/usr/bin/python3", self.share(HERE / "wayland" / "desktop_screenshot.py"), self.kind],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if self.shooter.stdout.readline().strip() != b"ready":
            raise RuntimeError("the screenshot helper did not start: " +
                               self.shooter.stderr.read().decode(errors="replace"))
        return self

    def processes_named(self, *names):
        """The session user's processes of these names (their command's file name)."""
        found = []
        for entry in Path("/proc").iterdir():
            try:
                if entry.name.isdigit() and entry.stat().st_uid == self.uid:
                    command = (entry / "cmdline").read_bytes().split(b"\0")[0].decode(errors="replace")
                    if Path(command).name in names:
                        found.append(command)
            except OSError:
                continue
        return found

    def kde_grant(self, name, executable, interfaces, wayland_interfaces):
        entry = self.folder / "share" / "applications" / f"{name}.desktop"
        entry.write_text("[Desktop Entry]\nType=Application\nName=Glyphwell test helper\n"
                         f"Exec={executable}\nNoDisplay=true\n"
                         f"X-KDE-DBUS-Restricted-Interfaces={interfaces}\n"
                         f"X-KDE-Wayland-Interfaces={wayland_interfaces}\n")
        self.give(entry)

    def __exit__(self, *exc):
        if self.shooter:
            close_piped_helper(self.shooter)
            self.shooter = None
        group = self.session.pid if self.session else None
        super().__exit__(*exc)
        if group:
            # Plasma's shell leaves a helper behind that waits for a splash screen: whatever
            # of the session's own process group is still there goes with it.
            try:
                os.killpg(group, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass

    def screenshot(self, path, output=None):
        self.shooter.stdin.write(f"{path}\n".encode())
        self.shooter.stdin.flush()
        answer = self.shooter.stdout.readline().strip()
        if answer != b"ok":
            raise RuntimeError(f"desktop screenshot: {answer!r}")
        return Path(path)

    def show_picture(self, path):
        """On KDE: the picture as Plasma's wallpaper, 1:1 from the corner (on GNOME it is set
        before the desktop starts, with the settings)."""
        self.give(path)
        script = ("for (const d of desktops()) { d.wallpaperPlugin = 'org.kde.image';"
                  " d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"
                  f" d.writeConfig('Image', 'file://{path}'); d.writeConfig('FillMode', 6); }}")
        self.run("dbus-send", "--session", "--print-reply", "--dest=org.kde.plasmashell", "/PlasmaShell",
                 "org.kde.PlasmaShell.evaluateScript", f"string:{script}")

    def virtual_input(self):
        if self.pointer is None:
            self.pointer = DesktopInput(self)
        return self.pointer

    def windows(self):
        return []


class DesktopInput(VirtualInput):
    """VirtualInput through the desktop's own interface: GNOME's remote-desktop session
    (wayland/gnome_input.py) or KWin's fake input (our own client)."""

    def __init__(self, desktop):  # pylint: disable=super-init-not-called
        if desktop.kind == "gnome":
            command = ["/usr/bin/python3", desktop.share(HERE / "wayland" / "gnome_input.py")]
        else:
            if not KDE_INPUT_CLIENT.is_file():
                raise RuntimeError("GLYPHWELL_FAKE_INPUT does not name the fake input client")
            command = [desktop.kde_input_client]
        self.process = desktop.popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if self.process.stdout.readline().strip() != b"ready":
            raise RuntimeError("the desktop input client did not start: " +
                               self.process.stderr.read().decode(errors="replace"))
