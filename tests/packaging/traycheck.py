"""What the tray checks share: their arguments (the program's build folder, the desktop tests'
harness, where logs go) and their outcome (exit 0, or "FAIL: why" and exit 1).

    def main(args):       # args.program_dir, args.log_dir (made); the harness importable
        ...
    if __name__ == "__main__":
        traycheck.run(main)
"""

import argparse
import os
import sys


def arguments():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program-dir", required=True)
    ap.add_argument("--harness", required=True)
    ap.add_argument("--log-dir", required=True)
    args = ap.parse_args()
    sys.path.insert(0, args.harness)
    os.makedirs(args.log_dir, exist_ok=True)
    return args


def run(main):
    try:
        sys.exit(main(arguments()))
    except (AssertionError, TimeoutError) as e:
        print("FAIL:", e)
        sys.exit(1)
