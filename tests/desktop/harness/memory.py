"""The memory of a program and of the processes it started: proportional set size (PSS) from
/proc/PID/smaps_rollup, in KiB. One reader for the benchmarks and the reliability tests.

PSS shares each mapped page among the processes mapping it, so the file-backed part (the
libraries) shrinks while other programs map the same libraries; the anonymous part does not.
"""

from . import procs


def smaps_kb(pid, fields=("Pss",)):
    """{field: KiB} for the given smaps_rollup fields of one process; zeros when it is gone."""
    values = dict.fromkeys(fields, 0)
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                name, _, rest = line.partition(":")
                if name in values:
                    values[name] = int(rest.split()[0])
    except (OSError, ValueError, IndexError):
        pass
    return values


def pss_kb(pid):
    """Proportional set size of one process in KiB, or 0 when it is gone."""
    return smaps_kb(pid)["Pss"]


def group_pss_kb(pgid, field="Pss"):
    """PSS (or another smaps_rollup field, e.g. "Pss_Anon") summed over a process group: a
    program the harness started and the helper processes it started (the browser engine's)."""
    return sum(smaps_kb(pid, (field,))[field] for pid in procs._group_members(pgid))
