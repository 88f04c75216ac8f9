"""The browser's data or cache folder cannot be written (here: a file stands where a folder
must be made, which stops root too): the program says so once, in its own dialog, and plays
the TV with nothing kept on disk."""

import os
import unittest

from harness.program import TITLE
from harness.testcase import DesktopTestCase


class UnwritableStorageTest(DesktopTestCase):
    start_program = False

    def blocked(self, name):
        """A folder path under a plain file: it can never be made."""
        path = os.path.join(self.session.dir, f"{self._testMethodName}-{name}")
        with open(path, "w", encoding="utf-8") as f:
            f.write("not a folder\n")
        return os.path.join(path, "xdg")

    def test_viewer_is_told_once_and_the_tv_plays(self):
        for variable in ("XDG_DATA_HOME", "XDG_CACHE_HOME"):
            with self.subTest(variable=variable):
                folder = self.blocked(variable)
                program = self.start_program_run(wait=False, env={variable: folder},
                                                 name=f"{self._testMethodName}-{variable}")
                # Ended with its subtest, failed or not: a run left over would take the next
                # one's start as a second instance and show nothing.
                try:
                    box = self.desktop.wait(lambda: program.dialogs(TITLE), timeout=60,
                                            message="the viewer was not told")[0]
                    program.wait_painted(self.session.x.info(box))
                    self.shot(f"told ({variable})")
                    self.assertRegex(program.log(),
                                     f"cannot keep the browser's data in \"{folder}/")
                    self.desktop.activate(box)
                    self.desktop.key("Return")
                    self.desktop.wait(lambda: not program.dialogs(TITLE),
                                      message="the dialog stayed")

                    self.program = program
                    self.assertPageShown()
                    # A reload makes no second profile, and no second message.
                    self.desktop.key("F5")
                    self.portal.wait_for(self.hosts.main, "/tv", count=2)
                    self.assertPageShown()
                    self.assertStays(lambda: not program.dialogs(TITLE), 2.0,
                                     "the viewer was told a second time")
                    self.assertEqual(program.log().count("cannot keep the browser's data"), 1)
                    self.assertTrue(program.alive())
                finally:
                    program.stop()
                    self.portal.reset()


if __name__ == "__main__":
    unittest.main()
