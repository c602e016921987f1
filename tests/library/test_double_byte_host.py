"""The whole report on Japanese, Chinese and Taiwanese Windows (code pages
932, 936 and 950, as Wine takes them from the locale), with a host whose file
name and folder hold characters whose trail byte is 0x5C, the backslash: the
host loads the DLL from its own folder, the report parses, the host's name
comes back intact in the process list, --save-each writes into a folder of
such a name, and the host's messages name such paths intact."""
import os
import shutil
import unittest

import vantrel_wine


CASES = [
    # (locale, Python's codec of its code page, host name, host folder, save folder)
    ("ja_JP.UTF-8", "cp932", "\u30bd\u8868\u30dd.exe", "\u80fd\u5341", "\u4e88\u8868"),  # ソ表ポ 能十 予表
    ("zh_CN.UTF-8", "gbk", "\u4e57\u5630.exe", "\u596c\u5630", "\u5630\u4e57"),  # 乗嘰 奬嘰 嘰乗
    ("zh_TW.UTF-8", "cp950", "\u529f\u8a31\u56db.exe", "\u4e48\u529f", "\u8a31\u529f"),  # 功許四 么功 許功
]


class DoubleByteHost(vantrel_wine.TempDirTest):
    def test_renamed_host_in_a_renamed_folder_runs_and_saves(self):
        for locale, codec, name, folder, save in CASES:
            with self.subTest(locale):
                # Every name holds a character whose trail byte is the backslash.
                for text in (name, folder, save):
                    self.assertIn(b"\\", text.encode(codec))
                base = os.path.join(self.dir, locale)
                host_dir = os.path.join(base, folder)
                save_dir = os.path.join(base, save)
                cwd = os.path.join(base, "elsewhere")
                for d in (host_dir, save_dir, cwd):
                    os.makedirs(d)
                shutil.copy(os.path.join(vantrel_wine.DIST, "Vantrel.dll"), host_dir)
                exe = os.path.join(host_dir, name)
                shutil.copy(os.path.join(vantrel_wine.DIST, "vantrel-query.exe"), exe)

                text, report, _ = vantrel_wine.run_query(["--save-each", vantrel_wine.windows_path(save_dir)], exe=exe, cwd=cwd,
                                                         env={"LC_ALL": locale, "LOCPATH": vantrel_wine.LOCALES})
                names = [p["name"] for p in report["process"]["process"]["info"]]
                self.assertIn(name, names)
                self.assertIn('"name":\t"%s"' % name, text)
                with open(os.path.join(save_dir, "report-1.json"), encoding="utf-8") as f:
                    self.assertEqual(f.read(), text)

                # The messages name such paths as they are, in UTF-8.
                env = {"LC_ALL": locale, "LOCPATH": vantrel_wine.LOCALES}
                missing = vantrel_wine.windows_path(os.path.join(base, save + "-missing"))
                result = vantrel_wine.wine([exe, "--save-each", missing], cwd=cwd, env=env, check=False)
                self.assertEqual(result.returncode, 4)
                self.assertIn(("cannot write into %s (error 2: " % missing).encode("utf-8"), result.stderr)
                os.remove(os.path.join(host_dir, "Vantrel.dll"))
                result = vantrel_wine.wine([exe], cwd=cwd, env=env, check=False)
                self.assertEqual(result.returncode, 2)
                self.assertIn(("cannot load %s (error 126: " % vantrel_wine.windows_path(os.path.join(host_dir, "Vantrel.dll")))
                              .encode("utf-8"), result.stderr)
                self.assertTrue(os.path.isfile(os.path.join(cwd, vantrel_wine.LOG_NAME)))


if __name__ == "__main__":
    unittest.main()
