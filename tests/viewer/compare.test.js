"use strict";
// compareReports as a table of cases: each case changes a copy of one
// machine on the old side, the new side or both, and lists every change it
// must give, in order, as changeText lines.
const test = require("node:test");
const assert = require("node:assert/strict");

const { compareReports, changeText } = require("../../viewer/src/compare.js");
const { data, copy, num, typicalMachine } = require("./report_fixture.js");

function run(edit) {
  const oldPlain = typicalMachine(), newPlain = typicalMachine();
  edit(oldPlain, newPlain);
  return compareReports(data(oldPlain), data(newPlain));
}
function texts(changes) {
  return changes.map(changeText);
}

const eth1 = () => ({ name: "eth1", ID: 3, type: "IF_TYPE_ETHERNET_CSMACD", status: "avtive",
                      IP: { list: [{ family: "AF_INET", addr: "198.51.100.7" }], count: 1 } });

const disk = (name) => ({ name: name, qwTotalBytes: "10.00 GB", qwFreeBytes: "5.00 GB", dwTotalCluster: 2621440,
                          dwFreeCLusters: 1310720, dwSectPerClust: 8, dwBytesPerSect: 512 });

const CASES = [
  { name: "the same machine gives no change at all", edit() {}, facts: [], moving: [] },
  {
    name: "the same machine one call apart: every moving figure, none in the first group",
    edit(o, n) {
      n.coreDevice.cpu.freq = num("2.449817");
      n.coreDevice.mem.availPhys = "22.87 GB";
      n.coreDevice.mem.availVirtual = "1.97 GB";
      n.coreDevice.mem.availPageFile = 24598000000;
      n.coreDevice.mem.totalPageFile = 25272000000;             // a page file that Windows manages
      n.coreDevice.disk.info[0].qwFreeBytes = "72.87 GB";
      n.coreDevice.disk.info[0].dwFreeCLusters = 19104000;
      n.process.totalCpuUsage = 9;
      n.process.phyMemUsage = 38;
      n.process.process.count = 4;
      n.process.process.info[0].mem = "16.30 MB";
      n.process.process.info[3].cpu_usage = 5;
      n.process.process.info[3].vmem = "20.10 MB";
      n.process.process.info.splice(2, 1);                    // one svchost.exe ended
      n.process.process.info.push({ name: "vantrel-query.exe", cpu_usage: 0, mem: "3.00 MB", vmem: "1.00 MB" });
    },
    facts: [],
    moving: [
      "coreDevice \u00b7 cpu.freq: 2.450000 \u2192 2.449817",
      "coreDevice \u00b7 mem.availPhys: \u201c22.91 GB\u201d \u2192 \u201c22.87 GB\u201d",
      "coreDevice \u00b7 mem.availVirtual: \u201c1.98 GB\u201d \u2192 \u201c1.97 GB\u201d",
      "coreDevice \u00b7 mem.totalPageFile: 25272987648 \u2192 25272000000",
      "coreDevice \u00b7 mem.availPageFile: 24598630400 \u2192 24598000000",
      "coreDevice \u203a disk \u201cC:\\\u201d \u00b7 qwFreeBytes: \u201c72.88 GB\u201d \u2192 \u201c72.87 GB\u201d",
      "coreDevice \u203a disk \u201cC:\\\u201d \u00b7 dwFreeCLusters: 19104286 \u2192 19104000",
      "process \u00b7 totalCpuUsage: 4 \u2192 9",
      "process \u00b7 phyMemUsage: 37 \u2192 38",
      "process \u203a process \u201cservices.exe\u201d \u00b7 mem: \u201c16.28 MB\u201d \u2192 \u201c16.30 MB\u201d",
      "process \u203a process \u201csvchost.exe\u201d \u00b7 count: 2 \u2192 1",
      "process \u203a process \u201cexplorer.exe\u201d \u00b7 cpu_usage: 3 \u2192 5",
      "process \u203a process \u201cexplorer.exe\u201d \u00b7 vmem: \u201c20.00 MB\u201d \u2192 \u201c20.10 MB\u201d",
      "process \u203a process \u201cvantrel-query.exe\u201d \u00b7 count: 0 \u2192 1 (added)",
    ],
  },
  {
    name: "the Windows name, bitness, names and folders",
    edit(o, n) {
      o.system.os.osVersion = "Windows XP Service Pack 3";
      n.system.os.osBit = 64;
      n.system.name.computerName = "OTHERBOX";
      n.system.dir.sysDir = "C:\\Windows\\SysWOW64";
    },
    facts: [
      "system \u00b7 os.osVersion: \u201cWindows XP Service Pack 3\u201d \u2192 \u201cWindows 7 Service Pack 1\u201d",
      "system \u00b7 os.osBit: 32 \u2192 64",
      "system \u00b7 name.computerName: \u201cTESTBOX\u201d \u2192 \u201cOTHERBOX\u201d",
      "system \u00b7 dir.sysDir: \u201cC:\\windows\\system32\u201d \u2192 \u201cC:\\Windows\\SysWOW64\u201d",
    ],
    moving: [],
  },
  {
    name: "processor, memory totals and drive count",
    edit(o, n) {
      n.coreDevice.cpu.num = 8;
      n.coreDevice.cpu.brand = "AMD EPYC 7763";
      n.coreDevice.mem.totalPhys = "31.25 GB";
      n.coreDevice.disk.count = 3;
    },
    facts: [
      "coreDevice \u00b7 cpu.brand: \u201cAMD EPYC\u201d \u2192 \u201cAMD EPYC 7763\u201d",
      "coreDevice \u00b7 cpu.num: 4 \u2192 8",
      "coreDevice \u00b7 mem.totalPhys: \u201c23.54 GB\u201d \u2192 \u201c31.25 GB\u201d",
      "coreDevice \u00b7 disk.count: 2 \u2192 3",
    ],
    moving: [],
  },
  {
    name: "a disk added, a disk removed, a disk's size changed",
    edit(o, n) {
      o.coreDevice.disk.info.push(disk("E:\\"));
      n.coreDevice.disk.info.push(disk("D:\\"));
      n.coreDevice.disk.info[0].qwTotalBytes = "476.94 GB";
      n.coreDevice.disk.info[0].dwTotalCluster = 125026902;
    },
    facts: [
      "coreDevice \u203a disk \u201cC:\\\u201d \u00b7 qwTotalBytes: \u201c251.97 GB\u201d \u2192 \u201c476.94 GB\u201d",
      "coreDevice \u203a disk \u201cC:\\\u201d \u00b7 dwTotalCluster: 66053021 \u2192 125026902",
      "coreDevice \u203a disk \u201cE:\\\u201d: removed (qwTotalBytes 10.00 GB, qwFreeBytes 5.00 GB, dwTotalCluster 2621440, dwFreeCLusters 1310720, dwSectPerClust 8, dwBytesPerSect 512)",
      "coreDevice \u203a disk \u201cD:\\\u201d: added (qwTotalBytes 10.00 GB, qwFreeBytes 5.00 GB, dwTotalCluster 2621440, dwFreeCLusters 1310720, dwSectPerClust 8, dwBytesPerSect 512)",
    ],
    moving: [],
  },
  {
    name: "removed items of one name come in the old report's order",
    edit(o, n) {
      o.coreDevice.disk.info = [disk("A:\\"), disk("B:\\"), disk("A:\\")];
      n.coreDevice.disk.info = [disk("C:\\"), disk("C:\\")];
    },
    facts: [
      "coreDevice \u203a disk \u201cA:\\\u201d #1: removed (qwTotalBytes 10.00 GB, qwFreeBytes 5.00 GB, dwTotalCluster 2621440, dwFreeCLusters 1310720, dwSectPerClust 8, dwBytesPerSect 512)",
      "coreDevice \u203a disk \u201cB:\\\u201d: removed (qwTotalBytes 10.00 GB, qwFreeBytes 5.00 GB, dwTotalCluster 2621440, dwFreeCLusters 1310720, dwSectPerClust 8, dwBytesPerSect 512)",
      "coreDevice \u203a disk \u201cA:\\\u201d #2: removed (qwTotalBytes 10.00 GB, qwFreeBytes 5.00 GB, dwTotalCluster 2621440, dwFreeCLusters 1310720, dwSectPerClust 8, dwBytesPerSect 512)",
      "coreDevice \u203a disk \u201cC:\\\u201d #1: added (qwTotalBytes 10.00 GB, qwFreeBytes 5.00 GB, dwTotalCluster 2621440, dwFreeCLusters 1310720, dwSectPerClust 8, dwBytesPerSect 512)",
      "coreDevice \u203a disk \u201cC:\\\u201d #2: added (qwTotalBytes 10.00 GB, qwFreeBytes 5.00 GB, dwTotalCluster 2621440, dwFreeCLusters 1310720, dwSectPerClust 8, dwBytesPerSect 512)",
    ],
    moving: [],
  },
  {
    name: "adapters and addresses added, removed and changed",
    edit(o, n) {
      n.net.networkCard.list.push(eth1());
      n.net.networkCard.count = 3;
      n.net.networkCard.list[0].status = "unactive";
      n.net.networkCard.list[0].IP.list[1].addr = "192.0.2.3";              // one address for another
      n.net.networkCard.list[1].IP.list.push({ family: "AF_INET6", addr: "0:0:0:0:0:0:0:1" });
      n.net.networkCard.list[1].IP.count = 2;
    },
    facts: [
      "net \u00b7 networkCard.count: 2 \u2192 3",
      "net \u203a adapter \u201ceth0\u201d \u00b7 status: \u201cavtive\u201d \u2192 \u201cunactive\u201d",
      "net \u203a adapter \u201ceth0\u201d \u203a address \u201cAF_INET 192.0.2.2\u201d: removed",
      "net \u203a adapter \u201ceth0\u201d \u203a address \u201cAF_INET 192.0.2.3\u201d: added",
      "net \u203a adapter \u201clo\u201d \u00b7 IP.count: 1 \u2192 2",
      "net \u203a adapter \u201clo\u201d \u203a address \u201cAF_INET6 0:0:0:0:0:0:0:1\u201d: added",
      "net \u203a adapter \u201ceth1\u201d: added (ID 3, type IF_TYPE_ETHERNET_CSMACD, status avtive, IP list [AF_INET 198.51.100.7], count 1)",
    ],
    moving: [],
  },
  {
    name: "an address is its family and text together; an adapter removed",
    edit(o, n) {
      n.net.networkCard.list[0].IP.list[0].family = "AF_INET";
      n.net.networkCard.list.splice(1, 1);
      n.net.networkCard.count = 1;
    },
    facts: [
      "net \u00b7 networkCard.count: 2 \u2192 1",
      "net \u203a adapter \u201ceth0\u201d \u203a address \u201cAF_INET6 2001:db8:0:0:0:0:0:2\u201d: removed",
      "net \u203a adapter \u201ceth0\u201d \u203a address \u201cAF_INET 2001:db8:0:0:0:0:0:2\u201d: added",
      "net \u203a adapter \u201clo\u201d: removed (ID 2, type IF_TYPE_SOFTWARE_LOOPBACK, status avtive, IP list [AF_INET 127.0.0.1], count 1)",
    ],
    moving: [],
  },
  {
    name: "the adapter ID is its place in the list: a new first adapter moves the others",
    edit(o, n) {
      n.net.networkCard.list.unshift(Object.assign(eth1(), { ID: 1 }));
      n.net.networkCard.list[1].ID = 2;
      n.net.networkCard.list[2].ID = 3;
      n.net.networkCard.count = 3;
    },
    facts: [
      "net \u00b7 networkCard.count: 2 \u2192 3",
      "net \u203a adapter \u201ceth0\u201d \u00b7 ID: 1 \u2192 2",
      "net \u203a adapter \u201clo\u201d \u00b7 ID: 2 \u2192 3",
      "net \u203a adapter \u201ceth1\u201d: added (ID 1, type IF_TYPE_ETHERNET_CSMACD, status avtive, IP list [AF_INET 198.51.100.7], count 1)",
    ],
    moving: [],
  },
  {
    name: "display adapters and video memory",
    edit(o, n) {
      n.media.displayCard.info.push({ name: "Second Adapter" });
      n.media.displayCard.count = 2;
      n.media.displayCard.mem.dedicateMemory = "Unknown";
    },
    facts: [
      "media \u00b7 displayCard.count: 1 \u2192 2",
      "media \u00b7 displayCard.mem.dedicateMemory: \u201c125.00 MB\u201d \u2192 \u201cUnknown\u201d",
      "media \u203a display adapter \u201cSecond Adapter\u201d: added",
    ],
    moving: [],
  },
  {
    name: "audio devices added and removed, channels and formats changed",
    edit(o, n) {
      n.media.audio.playout.list.push({ name: "Headphones (USB)", wChannels: 2, dwFormats: ["96 kHz,stereo,16-bit"] });
      n.media.audio.playout.count = 2;
      n.media.audio.playout.list[0].dwFormats.splice(1, 1);
      n.media.audio.recording.list[0].wChannels = 2;
      n.media.audio.recording.list[0].dwFormats.push("96 kHz,stereo,16-bit");
      n.media.audio.recording.list.splice(1, 1);
      n.media.audio.recording.count = 1;
    },
    facts: [
      "media \u00b7 audio.playout.count: 1 \u2192 2",
      "media \u00b7 audio.recording.count: 2 \u2192 1",
      "media \u203a playout device \u201cTestSpeakers\u201d \u203a format \u201c11.025 kHz,mono,16-bit\u201d: removed",
      "media \u203a playout device \u201cHeadphones (USB)\u201d: added (wChannels 2, dwFormats [96 kHz,stereo,16-bit])",
      "media \u203a recording device \u201cTestMic\u201d \u00b7 wChannels: 1 \u2192 2",
      "media \u203a recording device \u201cTestMic\u201d \u203a format \u201c96 kHz,stereo,16-bit\u201d: added",
      "media \u203a recording device \u201cLine In\u201d: removed",
    ],
    moving: [],
  },
  {
    name: "an audio device that lost its wave device (name only)",
    edit(o, n) {
      delete n.media.audio.recording.list[0].wChannels;
      delete n.media.audio.recording.list[0].dwFormats;
    },
    facts: [
      "media \u203a recording device \u201cTestMic\u201d \u00b7 wChannels: 1 \u2192 (none)",
      "media \u203a recording device \u201cTestMic\u201d \u203a format \u201c11.025 kHz,mono,8-bit\u201d: removed",
      "media \u203a recording device \u201cTestMic\u201d \u203a format \u201c11.025 kHz,mono,16-bit\u201d: removed",
    ],
    moving: [],
  },
  {
    name: "device classes by GUID: added, removed, described otherwise; devices by name",
    edit(o, n) {
      n.devices[0].desc = "Display";
      n.devices[0].list.push("Second Adapter");
      n.devices.splice(1, 1);
      n.devices.push({ class: "Net", desc: "Network adapters", guid: "{4D36E972-E325-11CE-BFC1-08002BE10318}", list: ["TAP adapter"] });
      o.devices.push({ class: "Ports", desc: "Ports (COM & LPT)", guid: "{4D36E978-E325-11CE-BFC1-08002BE10318}", list: ["COM1"] });
      n.devices.push({ class: "Serial ports", desc: "Ports (COM & LPT)", guid: "{4D36E978-E325-11CE-BFC1-08002BE10318}", list: [] });
    },
    facts: [
      "devices \u203a device class \u201cDisplay {4D36E968-E325-11CE-BFC1-08002BE10318}\u201d \u00b7 desc: \u201cDisplay adapters\u201d \u2192 \u201cDisplay\u201d",
      "devices \u203a device class \u201cDisplay {4D36E968-E325-11CE-BFC1-08002BE10318}\u201d \u203a device \u201cSecond Adapter\u201d: added",
      "devices \u203a device class \u201cMouse {4D36E96F-E325-11CE-BFC1-08002BE10318}\u201d: removed (desc Mice and other pointing devices, list [HID-compliant mouse; HID-compliant mouse])",
      "devices \u203a device class \u201cPorts {4D36E978-E325-11CE-BFC1-08002BE10318}\u201d \u00b7 class: \u201cPorts\u201d \u2192 \u201cSerial ports\u201d",
      "devices \u203a device class \u201cPorts {4D36E978-E325-11CE-BFC1-08002BE10318}\u201d \u203a device \u201cCOM1\u201d: removed",
      "devices \u203a device class \u201cNet {4D36E972-E325-11CE-BFC1-08002BE10318}\u201d: added (desc Network adapters, list [TAP adapter])",
    ],
    moving: [],
  },
  {
    name: "two devices of one name: a third added, by place among equals",
    edit(o, n) {
      n.devices[1].list.splice(1, 0, "USB Receiver");
      n.devices[1].list.push("HID-compliant mouse");
    },
    facts: [
      "devices \u203a device class \u201cMouse {4D36E96F-E325-11CE-BFC1-08002BE10318}\u201d \u203a device \u201cUSB Receiver\u201d: added",
      "devices \u203a device class \u201cMouse {4D36E96F-E325-11CE-BFC1-08002BE10318}\u201d \u203a device \u201cHID-compliant mouse\u201d #3: added",
    ],
    moving: [],
  },
  {
    name: "two devices of one name: one of them gone",
    edit(o, n) { n.devices[1].list.pop(); },
    facts: ["devices \u203a device class \u201cMouse {4D36E96F-E325-11CE-BFC1-08002BE10318}\u201d \u203a device \u201cHID-compliant mouse\u201d #2: removed"],
    moving: [],
  },
  {
    name: "two classes of one GUID are paired by place",
    edit(o, n) {
      o.devices.push(copy(o.devices[1]));
      n.devices.push(copy(n.devices[1]));
      n.devices[2].list = ["Touchpad"];
    },
    facts: [
      "devices \u203a device class \u201cMouse {4D36E96F-E325-11CE-BFC1-08002BE10318}\u201d #2 \u203a device \u201cHID-compliant mouse\u201d #1: removed",
      "devices \u203a device class \u201cMouse {4D36E96F-E325-11CE-BFC1-08002BE10318}\u201d #2 \u203a device \u201cHID-compliant mouse\u201d #2: removed",
      "devices \u203a device class \u201cMouse {4D36E96F-E325-11CE-BFC1-08002BE10318}\u201d #2 \u203a device \u201cTouchpad\u201d: added",
    ],
    moving: [],
  },
  {
    name: "two processes of one name: counted, and their figures paired by place",
    edit(o, n) {
      n.process.process.info[2].mem = "5.50 MB";                     // the second svchost.exe
      n.process.process.info.push({ name: "svchost.exe", cpu_usage: 0, mem: "4.00 MB", vmem: "1.00 MB" });
      n.process.process.count = 5;
    },
    facts: [],
    moving: [
      "process \u00b7 process.count: 4 \u2192 5",
      "process \u203a process \u201csvchost.exe\u201d \u00b7 count: 2 \u2192 3",
      "process \u203a process \u201csvchost.exe\u201d #2 \u00b7 mem: \u201c5.00 MB\u201d \u2192 \u201c5.50 MB\u201d",
    ],
  },
  {
    name: "every process of a name gone",
    edit(o, n) {
      n.process.process.info = n.process.process.info.filter((p) => p.name !== "svchost.exe");
      n.process.process.count = 2;
    },
    facts: [],
    moving: ["process \u00b7 process.count: 4 \u2192 2", "process \u203a process \u201csvchost.exe\u201d \u00b7 count: 2 \u2192 0 (removed)"],
  },
  {
    name: "empty identifying texts are names like any other",
    edit(o, n) {
      o.net.networkCard.list[1].name = "";
      n.net.networkCard.list[1].name = "";
      n.net.networkCard.list[1].status = "unactive";
      n.coreDevice.disk.info.push(disk(""));
      n.devices[0].list.push("");
      n.devices[0].list.push("");
      o.process.process.info[0].name = "";
      n.process.process.info[0].name = "";
      n.process.process.info[0].cpu_usage = 2;
    },
    facts: [
      "coreDevice \u203a disk \u201c\u201d: added (qwTotalBytes 10.00 GB, qwFreeBytes 5.00 GB, dwTotalCluster 2621440, dwFreeCLusters 1310720, dwSectPerClust 8, dwBytesPerSect 512)",
      "net \u203a adapter \u201c\u201d \u00b7 status: \u201cavtive\u201d \u2192 \u201cunactive\u201d",
      "devices \u203a device class \u201cDisplay {4D36E968-E325-11CE-BFC1-08002BE10318}\u201d \u203a device \u201c\u201d #1: added",
      "devices \u203a device class \u201cDisplay {4D36E968-E325-11CE-BFC1-08002BE10318}\u201d \u203a device \u201c\u201d #2: added",
    ],
    moving: ["process \u203a process \u201c\u201d \u00b7 cpu_usage: 0 \u2192 2"],
  },
  {
    name: "an item without its name member is not the item of empty name",
    edit(o, n) {
      o.coreDevice.disk.info[0].name = "";
      delete n.coreDevice.disk.info[0].name;
    },
    facts: [
      "coreDevice \u203a disk \u201c\u201d: removed (qwTotalBytes 251.97 GB, qwFreeBytes 72.88 GB, dwTotalCluster 66053021, dwFreeCLusters 19104286, dwSectPerClust 8, dwBytesPerSect 512)",
      "coreDevice \u203a disk (no name): added (qwTotalBytes 251.97 GB, qwFreeBytes 72.88 GB, dwTotalCluster 66053021, dwFreeCLusters 19104286, dwSectPerClust 8, dwBytesPerSect 512)",
    ],
    moving: [],
  },
  {
    name: "a name that would turn the text around it reads escaped, on one line",
    edit(o, n) { n.net.networkCard.list.push(Object.assign(eth1(), { name: "\u202Eexe.txt\nsecond line" })); },
    facts: ["net \u203a adapter \u201c\\u202Eexe.txt\\nsecond line\u201d: added (ID 3, type IF_TYPE_ETHERNET_CSMACD, status avtive, IP list [AF_INET 198.51.100.7], count 1)"],
    moving: [],
  },
  {
    name: "numbers compare by their own text",
    edit(o, n) { n.coreDevice.cpu.num = num("4.0"); n.system.os.osBit = "32"; },
    facts: ["system \u00b7 os.osBit: 32 \u2192 \u201c32\u201d", "coreDevice \u00b7 cpu.num: 4 \u2192 4.0"],
    moving: [],
  },
  {
    name: "redacted names compare like any other",
    edit(o, n) {
      for (const r of [o, n]) {
        r.system.name.computerName = "[computer name]";
        r.system.name.userName = "[user name]";
        r.net.networkCard.list[0].IP.list[1].addr = "[IPv4 documentation #1]";
      }
      n.net.networkCard.list[0].IP.list[0].addr = "[IPv6 global #1]";
    },
    facts: [
      "net \u203a adapter \u201ceth0\u201d \u203a address \u201cAF_INET6 2001:db8:0:0:0:0:0:2\u201d: removed",
      "net \u203a adapter \u201ceth0\u201d \u203a address \u201cAF_INET6 [IPv6 global #1]\u201d: added",
    ],
    moving: [],
  },
  {
    name: "two adapters of one name in swapped order are paired by ID and addresses: no change",
    edit(o, n) {
      const two = (side) => [Object.assign(eth1(), { name: "Ethernet", ID: 4 }),
        Object.assign(eth1(), { name: "Ethernet", ID: 5, IP: { list: [{ family: "AF_INET", addr: "192.0.2.9" }, { family: "AF_INET6", addr: "2001:db8:0:0:0:0:0:9" }], count: 2 } })];
      o.net.networkCard.list = two(o);
      n.net.networkCard.list = two(n).reverse();
    },
    facts: [],
    moving: [],
  },
  {
    name: "two audio devices of one name in swapped order are paired by their formats: no change",
    edit(o, n) {
      const two = () => [{ name: "USB Audio Device", wChannels: 2, dwFormats: ["44.1 kHz,stereo,16-bit"] },
                         { name: "USB Audio Device", wChannels: 1, dwFormats: ["48 kHz,mono,16-bit", "96 kHz,mono,16-bit"] }];
      o.media.audio.playout.list = two();
      n.media.audio.playout.list = two().reverse();
      o.media.audio.playout.count = n.media.audio.playout.count = 2;
    },
    facts: [],
    moving: [],
  },
  {
    name: "of two items of one name, the changed one is paired with what is left, by place",
    edit(o, n) {
      o.net.networkCard.list = [Object.assign(eth1(), { name: "Ethernet", ID: 4 }), Object.assign(eth1(), { name: "Ethernet", ID: 5 })];
      n.net.networkCard.list = [Object.assign(eth1(), { name: "Ethernet", ID: 6 }), Object.assign(eth1(), { name: "Ethernet", ID: 4 })];
    },
    facts: ["net \u203a adapter \u201cEthernet\u201d #2 \u00b7 ID: 5 \u2192 6"],
    moving: [],
  },
  {
    name: "a renamed adapter with the same ID and addresses, and the one display adapter renamed, are changes of name",
    edit(o, n) {
      n.net.networkCard.list[0].name = "Ethernet 2";
      n.media.displayCard.info[0].name = "Wine Display Adapter";
    },
    facts: [
      "net \u203a adapter \u201ceth0\u201d \u00b7 name: \u201ceth0\u201d \u2192 \u201cEthernet 2\u201d",
      "media \u203a display adapter \u201cWine Adapter\u201d \u00b7 name: \u201cWine Adapter\u201d \u2192 \u201cWine Display Adapter\u201d",
    ],
    moving: [],
  },
  {
    name: "a renamed adapter whose addresses changed too is another adapter",
    edit(o, n) {
      n.net.networkCard.list[1].name = "Loopback";
      n.net.networkCard.list[1].IP.list[0].addr = "127.0.0.2";
    },
    facts: [
      "net \u203a adapter \u201clo\u201d: removed (ID 2, type IF_TYPE_SOFTWARE_LOOPBACK, status avtive, IP list [AF_INET 127.0.0.1], count 1)",
      "net \u203a adapter \u201cLoopback\u201d: added (ID 2, type IF_TYPE_SOFTWARE_LOOPBACK, status avtive, IP list [AF_INET 127.0.0.2], count 1)",
    ],
    moving: [],
  },
];

for (const c of CASES) {
  test("compare: " + c.name, () => {
    const r = run(c.edit);
    assert.deepEqual(r.onlyInOld, []);
    assert.deepEqual(r.onlyInNew, []);
    assert.deepEqual(texts(r.facts), c.facts);
    assert.deepEqual(texts(r.moving), c.moving);
    r.facts.forEach((ch) => assert.equal(ch.group, "facts"));
    r.moving.forEach((ch) => assert.equal(ch.group, "moving"));
  });
}

const SECTION_CASES = [
  { name: "devices only in the old report", edit(o, n) { delete n.devices; }, onlyInOld: ["devices"], onlyInNew: [] },
  { name: "media and net only in the new report", edit(o) { delete o.media; delete o.net; }, onlyInOld: [], onlyInNew: ["media", "net"] },
  { name: "one each way", edit(o, n) { delete o.process; delete n.coreDevice; }, onlyInOld: ["coreDevice"], onlyInNew: ["process"] },
];

for (const c of SECTION_CASES) {
  test("compare: a section present in one report only: " + c.name, () => {
    const r = run((o, n) => {
      c.edit(o, n);
      // Changes inside a one-sided section are not listed item by item.
      for (const side of [o, n]) {
        if (side.devices) side.devices.push({ class: "X", desc: "", guid: "{" + (side === o ? "old" : "new") + "}", list: [] });
        if (side.media) side.media.displayCard.info.push({ name: side === o ? "Old Adapter" : "New Adapter" });
      }
    });
    assert.deepEqual(r.onlyInOld, c.onlyInOld);
    assert.deepEqual(r.onlyInNew, c.onlyInNew);
    for (const ch of r.facts.concat(r.moving)) {
      assert.ok(!c.onlyInOld.includes(ch.section) && !c.onlyInNew.includes(ch.section), changeText(ch));
    }
  });
}

test("compare: the records of a change carry the values side by side", () => {
  const r = run((o, n) => {
    n.coreDevice.disk.info[0].qwTotalBytes = "476.94 GB";
    n.net.networkCard.list.push(eth1());
  });
  const size = r.facts.find((c) => c.key === "qwTotalBytes");
  assert.equal(size.section, "coreDevice");
  assert.equal(size.kind, "changed");
  assert.deepEqual(size.item, [{ what: "disk", name: "C:\\", occurrence: 1, sameNamed: 1 }]);
  assert.equal(size.old, "251.97 GB");
  assert.equal(size.new, "476.94 GB");
  const added = r.facts.find((c) => c.kind === "added");
  assert.equal(added.old, undefined);
  assert.equal(added.new.name, "eth1");
  assert.equal(added.new.ID.raw, "3");
});

test("compare: documents that are no report, or sections of the wrong kind, give no fault", () => {
  const machine = data(typicalMachine());
  for (const other of [null, [], "text", data({}), data({ system: [], devices: {}, net: { networkCard: "x" } })]) {
    const there = compareReports(machine, other);
    const back = compareReports(other, machine);
    assert.equal(there.onlyInNew.length, 0);
    assert.deepEqual(back.onlyInOld, there.onlyInNew);
    assert.deepEqual(back.onlyInNew, there.onlyInOld);
  }
  const odd = compareReports(machine, data({ ...typicalMachine(), devices: {} }));
  assert.deepEqual(texts(odd.facts), [
    "devices \u203a device class \u201cDisplay {4D36E968-E325-11CE-BFC1-08002BE10318}\u201d: removed (desc Display adapters, list [Wine Adapter])",
    "devices \u203a device class \u201cMouse {4D36E96F-E325-11CE-BFC1-08002BE10318}\u201d: removed (desc Mice and other pointing devices, list [HID-compliant mouse; HID-compliant mouse])",
  ]);
});
