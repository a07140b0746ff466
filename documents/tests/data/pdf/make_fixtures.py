#!/usr/bin/env python3
# Makes the PDF fixtures of the PDF import's tests; run it in this folder (needs qpdf for the encrypted
# copy, which is not a build or test dependency):
#   three_pages.pdf            three A4 pages (595 x 842 points) with two, three and four five-line staves
#   three_pages_encrypted.pdf  the same, AES-256, user password "tessarelle", owner password "owner-secret"
import subprocess


def write_pdf(pages, path):
    objects = [None, None]  # the catalogue and the page tree, filled in last
    kids = []
    for width, height, content in pages:
        data = content.encode("ascii")
        objects.append(b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream")
        contents = len(objects)
        objects.append(("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R "
                        "/Resources << >> >>" % (width, height, contents)).encode("ascii"))
        kids.append(len(objects))
    objects[0] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[1] = ("<< /Type /Pages /Kids [%s] /Count %d >>"
                  % (" ".join("%d 0 R" % k for k in kids), len(kids))).encode("ascii")
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def staves(count):
    # Five lines of 0.8 point, 7 points apart, 90 points from one stave to the next, with a note head.
    text = "0 g\n"
    for k in range(count):
        top = 760 - k * 90
        for line in range(5):
            text += "60 %d 475 0.8 re f\n" % (top - line * 7)
        text += "120 %d 8 6 re f\n" % (top - 17)
    return text


write_pdf([(595, 842, staves(p + 2)) for p in range(3)], "three_pages.pdf")
subprocess.run(["qpdf", "--encrypt", "tessarelle", "owner-secret", "256", "--",
                "three_pages.pdf", "three_pages_encrypted.pdf"], check=True)
