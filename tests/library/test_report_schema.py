"""The report schema rejects what a host could not rely on."""
import copy
import json
import unittest

import jsonschema

import report_schema

GOOD = {
    "media": {
        "displayCard": {"info": [{"name": "Wine Adapter"}], "count": 1,
                        "mem": {"totalMemory": "125.00 MB", "dedicateMemory": "Unknown"}},
        "camera": {"info": [], "count": 0},
        "audio": {"playout": {"list": [{"name": "Speakers", "wChannels": 2,
                                        "dwFormats": ["11.025 kHz, stereo,16-bit"]}, {"name": "Other"}],
                              "count": 2},
                  "recording": {"list": [], "count": 0}}},
    "process": {"process": {"count": 1, "info": [{"name": "a.exe", "cpu_usage": 0, "mem": "1.00 MB", "vmem": "0 B"}]},
                "totalCpuUsage": 3, "phyMemUsage": 40},
    "coreDevice": {
        "disk": {"info": [{"name": "C:\\", "qwTotalBytes": "1.00 GB", "qwFreeBytes": "512.00 MB",
                           "dwTotalCluster": 262144, "dwFreeCLusters": 131072, "dwSectPerClust": 8,
                           "dwBytesPerSect": 512}], "count": 2},
        "cpu": {"vendor": "GenuineIntel", "brand": "x", "type": "", "arch": "", "freq": 2.6, "num": 4},
        "mem": {"pageSize": "4.00 KB", "totalPhys": "1.00 GB", "availPhys": "1.00 GB", "totalVirtual": "2.00 GB",
                "availVirtual": "1.00 GB", "totalPageFile": 4294967296, "availPageFile": 1}},
    "system": {"os": {"osVersion": "Windows 7 Service Pack 1", "osBit": 32},
               "name": {"computerName": "HOST", "userName": "root"},
               "dir": {"sysDir": "C:\\windows\\system32", "winDir": "C:\\windows"}},
    "net": {"networkCard": {"list": [{"name": "lo", "ID": 1, "type": "IF_TYPE_SOFTWARE_LOOPBACK", "status": "avtive",
                                      "IP": {"list": [{"family": "AF_INET", "addr": "127.0.0.1"},
                                                      {"family": "AF_INET6", "addr": "0:0:0:0:0:0:0:1"}],
                                             "count": 2}}],
                            "count": 1}},
    "devices": [{"class": "Display", "desc": "", "guid": "{4D36E968-E325-11CE-BFC1-08002BE10318}",
                 "list": ["Wine Adapter"]}],
}


def mutated(change):
    report = copy.deepcopy(GOOD)
    change(report)
    return json.dumps(report)


class ReportSchema(unittest.TestCase):
    def test_a_complete_report_and_an_empty_one_pass(self):
        report_schema.validate_text(json.dumps(GOOD))
        report_schema.validate_text("{\n}")

    def test_faults_a_host_would_trip_over_are_rejected(self):
        # Each by the rule that catches it: the schema's, or the counts' and IDs'.
        schema, fault = jsonschema.ValidationError, report_schema.ReportFault
        cases = {
            "key missing": (schema, lambda r: r["system"]["name"].pop("userName")),
            "key misspelt": (schema, lambda r: r["net"]["networkCard"]["list"][0].update(status="active")),
            "wrong type": (schema, lambda r: r["process"].update(totalCpuUsage="3")),
            "unknown key": (schema, lambda r: r["coreDevice"]["cpu"].update(speed=1)),
            "section order": (schema, lambda r: r.update(media=r.pop("media"))),
            "member order": (schema, lambda r: r["system"].update(os=r["system"].pop("os"))),
            "count off": (fault, lambda r: r["media"]["audio"]["playout"].update(count=3)),
            "adapter id": (fault, lambda r: r["net"]["networkCard"]["list"][0].update(ID=2)),
            "ipv6 shortened": (schema,
                               lambda r: r["net"]["networkCard"]["list"][0]["IP"]["list"][1].update(addr="::1")),
            "byte size text": (schema, lambda r: r["coreDevice"]["mem"].update(pageSize="4096")),
            "format text": (schema, lambda r: r["media"]["audio"]["playout"]["list"][0].update(dwFormats=["48 kHz"])),
            "guid case": (schema, lambda r: r["devices"][0].update(guid="{4d36e968-e325-11ce-bfc1-08002be10318}")),
            "empty device list": (schema, lambda r: r["devices"][0].update(list=[])),
            "camera device": (schema, lambda r: r["media"]["camera"].update(count=1)),
        }
        for name, (rejection, change) in cases.items():
            with self.subTest(name):
                with self.assertRaises(rejection):
                    report_schema.validate_text(mutated(change))

    def test_duplicate_keys_are_rejected(self):
        with self.assertRaises(report_schema.ReportFault):
            report_schema.validate_text('{"media": {}, "media": {}}')


if __name__ == "__main__":
    unittest.main()
