"use strict";
// The one report of the module tests: a machine of the test's own as plain
// JavaScript values, as the viewer's JSON reader gives it (data: objects
// without a prototype, numbers as the reader's JNum) and as the library
// writes it (reportText: tab-indented). num("2.450000") keeps a number's own
// text; a plain JS number becomes its shortest text, as the report printer
// writes integers.

const { JNum } = require("../../viewer/src/read.js");

function num(raw) {
  return new JNum(Number(raw), String(raw));
}

function data(v) {
  if (typeof v === "number") return num(String(v));
  if (v instanceof JNum || v === null || typeof v !== "object") return v;
  if (Array.isArray(v)) return v.map(data);
  const out = Object.create(null);
  Object.keys(v).forEach((k) => { out[k] = data(v[k]); });
  return out;
}

const FORMATS = ["11.025 kHz,mono,8-bit", "11.025 kHz,mono,16-bit", "11.025 kHz, stereo,16-bit", "96 kHz,stereo,16-bit"];

// One machine of the test's own, as plain values; each test changes a copy.
function typicalMachine() {
  return {
    media: {
      displayCard: { info: [{ name: "Wine Adapter" }], count: 1, mem: { totalMemory: "125.00 MB", dedicateMemory: "125.00 MB" } },
      camera: { info: [], count: 0 },
      audio: {
        playout: { list: [{ name: "TestSpeakers", wChannels: 2, dwFormats: FORMATS.slice() }], count: 1 },
        recording: { list: [{ name: "TestMic", wChannels: 1, dwFormats: FORMATS.slice(0, 2) }, { name: "Line In" }], count: 2 },
      },
    },
    process: {
      process: {
        count: 4,
        info: [
          { name: "services.exe", cpu_usage: 0, mem: "16.28 MB", vmem: "8.61 MB" },
          { name: "svchost.exe", cpu_usage: 1, mem: "6.10 MB", vmem: "2.00 MB" },
          { name: "svchost.exe", cpu_usage: 0, mem: "5.00 MB", vmem: "1.50 MB" },
          { name: "explorer.exe", cpu_usage: 3, mem: "40.00 MB", vmem: "20.00 MB" },
        ],
      },
      totalCpuUsage: 4,
      phyMemUsage: 37,
    },
    coreDevice: {
      disk: {
        info: [{ name: "C:\\", qwTotalBytes: "251.97 GB", qwFreeBytes: "72.88 GB", dwTotalCluster: 66053021, dwFreeCLusters: 19104286,
                 dwSectPerClust: 8, dwBytesPerSect: 512 }],
        count: 2,
      },
      cpu: { vendor: "AuthenticAMD", brand: "AMD EPYC", type: "Pentium, Cpu Model 1, Stepping 1", arch: "Intel x86, CPU vendor is 25",
             freq: num("2.450000"), num: 4 },
      mem: { pageSize: "4.00 KB", totalPhys: "23.54 GB", availPhys: "22.91 GB", totalVirtual: "2.00 GB", availVirtual: "1.98 GB",
             totalPageFile: 25272987648, availPageFile: 24598630400 },
    },
    system: {
      os: { osVersion: "Windows 7 Service Pack 1", osBit: 32 },
      name: { computerName: "TESTBOX", userName: "tester" },
      dir: { sysDir: "C:\\windows\\system32", winDir: "C:\\windows" },
    },
    net: {
      networkCard: {
        list: [
          { name: "eth0", ID: 1, type: "IF_TYPE_ETHERNET_CSMACD", status: "avtive",
            IP: { list: [{ family: "AF_INET6", addr: "2001:db8:0:0:0:0:0:2" }, { family: "AF_INET", addr: "192.0.2.2" }], count: 2 } },
          { name: "lo", ID: 2, type: "IF_TYPE_SOFTWARE_LOOPBACK", status: "avtive",
            IP: { list: [{ family: "AF_INET", addr: "127.0.0.1" }], count: 1 } },
        ],
        count: 2,
      },
    },
    devices: [
      { class: "Display", desc: "Display adapters", guid: "{4D36E968-E325-11CE-BFC1-08002BE10318}", list: ["Wine Adapter"] },
      { class: "Mouse", desc: "Mice and other pointing devices", guid: "{4D36E96F-E325-11CE-BFC1-08002BE10318}",
        list: ["HID-compliant mouse", "HID-compliant mouse"] },
    ],
  };
}

// A deep copy of plain values, so that a test can change one side only.
function copy(v) {
  if (v instanceof JNum) return new JNum(v.value, v.raw);
  if (Array.isArray(v)) return v.map(copy);
  if (v !== null && typeof v === "object") {
    const out = {};
    Object.keys(v).forEach((k) => { out[k] = copy(v[k]); });
    return out;
  }
  return v;
}

// The text of a report as the library writes it: tab-indented, numbers with their own digits.
function reportText(r) {
  const marked = JSON.stringify(r || typicalMachine(), (k, v) => (v instanceof JNum ? "\u0000" + v.raw + "\u0000" : v), "\t");
  return marked.replace(/"\\u0000([^"]*)\\u0000"/g, "$1");
}

module.exports = { JNum, num, data, copy, typicalMachine, reportText };
