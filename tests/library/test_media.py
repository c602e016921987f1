"""The "media" section on Wine's real Win32 API: the display adapter and the
video memory that Wine presents, and the audio devices of a PulseAudio daemon
of the test's own, compared with what the daemon reports on the Linux side.

Measured under Wine 8: the audio driver is loaded into each program and
connects to the PULSE_SERVER of that program's environment, so one prefix
serves every sound setup; Wine adds a device named "PulseAudio" (the
daemon's default) to each direction. Its mmdevapi lists first the endpoints
that its registry holds (a key per endpoint GUID, which Wine's registry keeps
sorted by name), in the order of their GUIDs, and then, in the driver's
order, those that it meets for the first time and stores; winmm numbers the
wave devices in that order with the default device moved to 0. So in a fresh
prefix the first program sees both in the driver's order, the default first,
and a later one sees the endpoints by GUID."""
import os
import shutil
import signal
import subprocess
import time
import unittest
import uuid

import vantrel_wine
from test_devclass import DISPLAY_GUID, registry_names_of_class

# Every standard format in table order: Wine's wave devices report 0xfffff.
ALL_FORMAT_TEXTS = [
    "11.025 kHz,mono,8-bit", "11.025 kHz,mono,16-bit", "11.025 kHz,stereo,8-bit", "11.025 kHz, stereo,16-bit",
    "22.05 kHz,mono,8-bit", "22.05 kHz,mono,16-bit", "22.05 kHz,stereo,8-bit", "22.05 kHz,stereo,16-bit",
    "44.1 kHz,mono,8-bit", "44.1 kHz,mono,16-bit", "44.1 kHz,stereo,8-bit", "44.1 kHz,stereo,16-bit",
    "96 kHz,mono,8-bit", "96 kHz,mono,16-bit", "96 kHz,stereo,8-bit", "96 kHz,stereo,16-bit",
]
WINE_DEFAULT_DEVICE = "PulseAudio"
# Longer than the 31 characters a wave device name holds.
SPEAKERS = "Vantrel Test Speakers With A Long Description"
MICROPHONE = "TestMic"
WAVE_NAME_CHARS = 31
# winepulse.drv keeps the endpoint GUID of each daemon device that it has met,
# as the REG_BINARY "guid" of a subkey "0,<sink name>" or "1,<source name>"
# here, and makes one at random for a device new to it; its "PulseAudio"
# device has a fixed GUID in each direction, {FD47D9CC-...} for playback and
# {25DA76D0-...} for recording.
PULSE_DEVICE_GUIDS_KEY = "HKCU\\Software\\Wine\\Drivers\\winepulse.drv\\devices"
# GUIDs for the daemon's devices (by PulseDaemon's names) that sort before
# those, the microphone before the monitor, which the daemon lists first.
DAEMON_DEVICE_GUIDS = {"0,speakers": "{0A0D0001-7A6E-4E00-8000-000000000001}",
                       "1,mic": "{0A0D0002-7A6E-4E00-8000-000000000002}",
                       "1,speakers.monitor": "{0A0D0003-7A6E-4E00-8000-000000000003}"}
# The endpoints in the order of those GUIDs, once Wine has stored them.
STORED_ENDPOINT_ORDER = {"render": [SPEAKERS, WINE_DEFAULT_DEVICE],
                         "capture": [MICROPHONE, "Monitor of " + SPEAKERS, WINE_DEFAULT_DEVICE]}
# Prints each endpoint's wave device as the library pairs them (tests/media/wave_pairing_real_host.cpp).
PAIRING_HOST = os.path.join(vantrel_wine.TEST_BIN, "wave_pairing_real_host.exe")
NO_SOUND = {"playout": {"list": [], "count": 0}, "recording": {"list": [], "count": 0}}

VIDEO_MEMORY_SETTING_MB = 512
# What Wine's DirectDraw reports for that setting, measured.
VIDEO_MEMORY_BYTES = 533725184


def format_byte_size(count):
    for unit, size in (("GB", 1024.0 ** 3), ("MB", 1024.0 ** 2), ("KB", 1024.0)):
        if count >= size:
            return "%.2f %s" % (count / size, unit)
    return "%.0f B" % count


def require_pulseaudio(test):
    """scripts/setup.sh installs PulseAudio: a test that needs it fails without it, it never skips."""
    for program in ("pulseaudio", "pactl"):
        if shutil.which(program) is None:
            test.fail("%s not found: needs Debian's pulseaudio (scripts/setup.sh installs it)" % program)


class PulseDaemon:
    """A PulseAudio daemon with a null sink and a null source described as
    `speakers` and `microphone`, its home, runtime and configuration folders
    and its socket in `folder`."""

    def __init__(self, folder, speakers=SPEAKERS, microphone=MICROPHONE):
        self.folder = folder
        self.speakers, self.microphone = speakers, microphone
        self.socket = os.path.join(folder, "native")
        self.env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder, XDG_CONFIG_HOME=folder,
                        PULSE_SERVER="unix:" + self.socket)

    def start(self):
        subprocess.run(
            ["pulseaudio", "-n", "--daemonize=yes", "--exit-idle-time=-1", "--use-pid-file=yes",
             "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket,
             "-L", "module-null-sink sink_name=speakers sink_properties=\"device.description='%s'\"" % self.speakers,
             "-L", "module-null-source source_name=mic description='%s'" % self.microphone],
            env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            timeout=30, check=True)
        deadline = time.monotonic() + 10
        while not os.path.exists(self.socket):
            if time.monotonic() > deadline:
                raise AssertionError("the PulseAudio daemon made no socket")
            time.sleep(0.05)

    def stop(self):
        try:
            with open(os.path.join(self.folder, "pulse", "pid")) as f:
                pid = int(f.read().strip())
        except (OSError, ValueError):
            return
        try:
            os.kill(pid, signal.SIGTERM)
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                os.kill(pid, 0)
                time.sleep(0.05)
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def server(self):
        return self.env["PULSE_SERVER"]

    def devices(self, kind):
        """(description, channels) of each sink or source, from the daemon."""
        out = subprocess.run(["pactl", "list", kind], env=self.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=20, check=True).stdout.decode()
        devices = []
        for line in out.splitlines():
            key, _, value = line.strip().partition(": ")
            if key == "Description":
                devices.append([value, None])
            elif key.startswith("Sample ") and value.endswith("Hz"):  # "s16le 2ch 44100Hz"
                devices[-1][1] = int(value.split()[1].rstrip("ch"))
        return [tuple(d) for d in devices]


class MediaTest(vantrel_wine.TempDirTest):
    # The audio tests choose the sound system, so they run in a prefix of
    # their own, with Wine's own list of audio drivers.
    own_prefix = False

    def setUp(self):
        super().setUp()
        self.settings = []  # AppDefaults keys to remove
        self.prefix = None
        if self.own_prefix:
            self.prefix = vantrel_wine.OwnPrefix()
            os.environ.update(self.prefix.env)

    def tearDown(self):
        for key in self.settings:
            vantrel_wine.reg_delete(key)
        if self.prefix:
            self.prefix.close()
            for name in self.prefix.env:
                os.environ.pop(name, None)
        super().tearDown()

    def host(self, exe_name, windows_version=None):
        """A copy of the query host with settings of its own."""
        exe = vantrel_wine.host_copy(exe_name, self.dir)
        self.settings.append("HKCU\\Software\\Wine\\AppDefaults\\" + exe_name)
        if windows_version:
            vantrel_wine.set_windows_version(exe_name, windows_version)
        return exe

    def media(self, exe=None, env=None):
        _, report, _ = vantrel_wine.run_query(exe=exe, cwd=self.dir, env=env)
        self.assertIn("media", report)
        self.assertEqual(list(report["media"]), ["displayCard", "camera", "audio"])
        return report["media"]


class DisplayCard(MediaTest):
    def test_wine_adapter_by_its_description_and_the_video_memory_set_for_the_program(self):
        exe = self.host("vq-media-vram.exe")
        vantrel_wine.reg_add("HKCU\\Software\\Wine\\AppDefaults\\vq-media-vram.exe\\Direct3D", "VideoMemorySize",
                             VIDEO_MEMORY_SETTING_MB)
        media = self.media(exe=exe)
        names = registry_names_of_class(self.dir, DISPLAY_GUID)
        # Wine's display device has no friendly name, only its description.
        self.assertEqual(names, ["Wine Adapter"])
        size = format_byte_size(VIDEO_MEMORY_BYTES)
        self.assertEqual(media["displayCard"], {
            "info": [{"name": name} for name in names],
            "count": len(names),
            "mem": {"totalMemory": size, "dedicateMemory": size},
        })
        self.assertEqual(media["camera"], {"info": [], "count": 0})


class AudioDevices(MediaTest):
    own_prefix = True

    def setUp(self):
        super().setUp()
        require_pulseaudio(self)
        self.daemon = PulseDaemon(os.path.join(self.dir, "pulse-home"))
        os.mkdir(self.daemon.folder)
        try:
            self.daemon.start()
            self.sinks = self.daemon.devices("sinks")
            self.sources = self.daemon.devices("sources")
        except BaseException:
            self.tearDown()
            raise
        self.assertEqual([d for d, _ in self.sinks], [SPEAKERS])
        self.assertEqual(sorted(d for d, _ in self.sources), sorted(["Monitor of " + SPEAKERS, MICROPHONE]))

    def tearDown(self):
        # By its pid file, before the folder that holds it goes.
        self.daemon.stop()
        super().tearDown()

    def check_direction(self, direction, daemon_devices, name_chars):
        # Wine's default device takes the daemon's default format, 2 channels here.
        expected = [(WINE_DEFAULT_DEVICE, 2)] + [(name[:name_chars], channels) for name, channels in daemon_devices]
        self.assertEqual(direction["count"], len(direction["list"]))
        self.assertEqual(sorted((d["name"], d["wChannels"]) for d in direction["list"]), sorted(expected))
        for device in direction["list"]:
            self.assertEqual(list(device), ["name", "wChannels", "dwFormats"])
            self.assertEqual(device["dwFormats"], ALL_FORMAT_TEXTS)

    def test_core_audio_path_names_the_endpoints_in_full(self):
        audio = self.media(env={"PULSE_SERVER": self.daemon.server()})["audio"]
        self.check_direction(audio["playout"], self.sinks, None)
        self.check_direction(audio["recording"], self.sources, None)

    def pairing(self):
        """What the pairing host printed: ({"out"|"in": {number: name}},
        {"render"|"capture": [(index, wave number or "-", name)]}, its output)."""
        out = vantrel_wine.wine([PAIRING_HOST], cwd=self.dir, env={"PULSE_SERVER": self.daemon.server()},
                                timeout=120).stdout.decode("utf-8")
        waves = {"out": {}, "in": {}}
        endpoints = {"render": [], "capture": []}
        for line in out.splitlines():
            kind, direction, number, rest = line.split(" ", 3)
            if kind == "wave":
                told, name = rest.split(" ", 1)
                self.assertEqual(told, "told", "wave-%s device %s refuses the endpoint ID messages" % (direction, number))
                waves[direction][int(number)] = name
            else:
                device, name = rest.split(" ", 1)
                endpoints[direction].append((int(number), device, name))
        return waves, endpoints, out

    def test_each_endpoint_pairs_with_the_wave_device_that_tells_its_id(self):
        """Wine's winmm answers the endpoint ID messages (in the 64-bit build
        with a size of 8 bytes, where Windows writes a ULONG). The daemon's
        devices get GUIDs that sort before those of Wine's default devices,
        and a first program stores the endpoints: from then on the endpoints
        list the default last, and the wave devices list it first. Each
        endpoint must pair with the wave device of its own name (cut to the
        31 characters of a wave device name), in both Wine orders."""
        for device, guid in DAEMON_DEVICE_GUIDS.items():
            vantrel_wine.reg_add(PULSE_DEVICE_GUIDS_KEY + "\\" + device, "guid", uuid.UUID(guid).bytes_le.hex(),
                                 "REG_BINARY")
        for stored in (False, True):
            waves, endpoints, out = self.pairing()
            for direction, wave in (("render", "out"), ("capture", "in")):
                self.assertEqual(len(endpoints[direction]), len(waves[wave]), out)
                self.assertEqual(waves[wave].get(0), WINE_DEFAULT_DEVICE, out)
                for index, device, name in endpoints[direction]:
                    self.assertNotEqual(device, "-", "endpoint %r found no wave device" % name)
                    self.assertEqual(waves[wave][int(device)], name[:WAVE_NAME_CHARS], "endpoint %r" % name)
                if stored:
                    self.assertEqual([name for _, _, name in endpoints[direction]], STORED_ENDPOINT_ORDER[direction],
                                     out)
                    self.assertTrue(any(int(device) != index for index, device, _ in endpoints[direction]),
                                    "Wine listed %s endpoints and wave devices in one order: the pairing by ID "
                                    "is not shown\n%s" % (direction, out))

    def test_legacy_path_on_xp_names_the_wave_devices(self):
        exe = self.host("vq-media-xp.exe", "winxp")
        audio = self.media(exe=exe, env={"PULSE_SERVER": self.daemon.server()})["audio"]
        self.check_direction(audio["playout"], self.sinks, WAVE_NAME_CHARS)
        self.check_direction(audio["recording"], self.sources, WAVE_NAME_CHARS)


class NoSoundSystem(MediaTest):
    # No daemon at the absent socket scripts/wine-env.sh names, and no ALSA
    # configuration to fall back on.
    own_prefix = True

    def test_both_paths_report_empty_lists(self):
        empty = os.path.join(self.dir, "no-alsa.conf")
        open(empty, "w").close()
        env = {"ALSA_CONFIG_PATH": empty}
        self.assertEqual(self.media(env=env)["audio"], NO_SOUND)
        exe = self.host("vq-media-xp-silent.exe", "winxp")
        self.assertEqual(self.media(exe=exe, env=env)["audio"], NO_SOUND)


if __name__ == "__main__":
    unittest.main()
