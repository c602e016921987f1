"use strict";
// A small report as the library writes it (tab-indented), for the module tests.
function report() {
  return {
    media: { displayCard: { info: [{ name: "Test Display" }], count: 1, mem: { totalMemory: "125.00 MB", dedicateMemory: "125.00 MB" } },
             camera: { info: [], count: 0 },
             audio: { playout: { list: [{ name: "TestSpeakers", wChannels: 2, dwFormats: ["11.025 kHz,mono,8-bit"] }], count: 1 },
                      recording: { list: [], count: 0 } } },
    process: { process: { count: 2, info: [{ name: "a.exe", cpu_usage: 3, mem: "2.00 MB", vmem: "1.00 MB" },
                                           { name: "b.exe", cpu_usage: 0, mem: "512.00 KB", vmem: "0 B" }] },
               totalCpuUsage: 4, phyMemUsage: 37 },
    coreDevice: { disk: { info: [{ name: "C:\\", qwTotalBytes: "10.00 GB", qwFreeBytes: "5.00 GB", dwTotalCluster: 2621440,
                                   dwFreeCLusters: 1310720, dwSectPerClust: 8, dwBytesPerSect: 512 }], count: 1 },
                  cpu: { vendor: "GenuineIntel", brand: "Test CPU", type: "Pentium", arch: "Intel x86", freq: 2.45, num: 4 },
                  mem: { pageSize: "4.00 KB", totalPhys: "8.00 GB", availPhys: "4.00 GB", totalVirtual: "2.00 GB",
                         availVirtual: "1.90 GB", totalPageFile: 12884901888, availPageFile: 6442450944 } },
    system: { os: { osVersion: "Windows 7 Service Pack 1", osBit: 64 }, name: { computerName: "HOST", userName: "user" },
              dir: { sysDir: "C:\\windows\\system32", winDir: "C:\\windows" } },
    net: { networkCard: { list: [{ name: "eth0", ID: 1, type: "Ethernet", status: "avtive",
                                   IP: { list: [{ family: "IPv4", addr: "192.0.2.10" }], count: 1 } }], count: 1 } },
    devices: [{ "class": "Net", desc: "Network adapters", guid: "{4d36e972-e325-11ce-bfc1-08002be10318}", list: ["eth0"] }]
  };
}
function reportText(r) { return JSON.stringify(r || report(), null, "\t"); }
module.exports = { report: report, reportText: reportText };
