"""A directory of many contacts for the whole-program benchmarks, made the way a user
would: a CSV whose columns are the program's own header (so the field names, order and
widths are the ones corvalin uses), imported with --import."""
import csv, io, os, subprocess, sys, tempfile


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
