"""A directory of many contacts for the whole-program benchmarks, made the way a user
would: a CSV whose columns are the program's own header (so the field names, order and
widths are the ones corvalin uses), imported with --import."""
import csv, io, os, subprocess, sys, tempfile


FIRST = ["Ann", "Bob", "Carl", "Dana", "Eve", "Fred", "Gus", "Hal"]
LAST = ["Smith", "Jones", "Brown", "Lee", "Nguyen", "Garcia", "M\u00fcller"]


def sample_contact(n):
    """Contact n of the exchange and sync benchmarks' book: every field filled, three
    remark lines, commas and an accent where CSV and vCard must quote or convert."""
    row = {"Name": f"{LAST[n % 7]}, {FIRST[n * 3 % 8]} {n}", "Company": f"Company {n * 31 % 1000}, Inc.",
           "Address": f"{n % 900 + 1} Main St", "City": "Springfield", "State": "IL",
           "Zip": f"62{n % 1000:03d}-1234", "Phone": f"212{n:07d}", "LD": "Y" if n % 2 else "N"}
    row.update({f"Remarks line {k + 1}": f"remark {k} of contact {n}; with a comma, too" for k in range(3)})
    return row


def fill_directory(exe, folder, rows):
    """Imports `rows` (dicts keyed by CSV field name) into corv.dir of `folder`."""
    with tempfile.TemporaryDirectory(prefix="corvalin-header.") as empty:
        header = subprocess.run([exe, "--dir", empty, "--export", "csv"], check=True,
                                capture_output=True).stdout.decode().rstrip("\r\n").split(",")
    text = io.StringIO()
    writer = csv.DictWriter(text, fieldnames=header, lineterminator="\r\n")
    writer.writeheader()
    for row in rows:
        unknown = set(row) - set(header)
        if unknown:
            sys.exit(f"bench: corvalin has no field {', '.join(sorted(unknown))}")
        writer.writerow(row)
    with tempfile.NamedTemporaryFile(suffix=".csv") as file:
        file.write(text.getvalue().encode("utf-8"))
        file.flush()
        subprocess.run([exe, "--dir", folder, "--import", file.name], check=True,
                       stdout=subprocess.DEVNULL)
