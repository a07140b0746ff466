#!/usr/bin/python3
# Makes the picture fixtures of the documents tests with Debian's python3-pil and libtiff-tools, so that
# the readers are tested on files written by other programs. Run it in this folder; the files it writes
# are committed, so the tests never depend on these tools.
import os
import subprocess
from PIL import Image

def pattern(mode, width, height, value):
    image = Image.new(mode, (width, height))
    image.putdata([value(x, y) for y in range(height) for x in range(width)])
    return image

# Ink on a diagonal, a frame and a filled corner: no row or column equals its mirror.
def ink(x, y, width, height):
    return x == 0 or y == 0 or (x + 2 * y) % 7 == 0 or (x > width - 5 and y > height - 4)

bw = pattern("1", 21, 9, lambda x, y: 0 if ink(x, y, 21, 9) else 255)
bw.save("bw_pil.bmp")                                      # 1 bit, colour table black then white
grey = pattern("L", 13, 7, lambda x, y: (x * 19 + y * 31) % 256)
grey.save("grey8_pil.bmp")                                 # 8 bits, grey colour table

page1 = pattern("1", 40, 30, lambda x, y: 0 if ink(x, y, 40, 30) else 255)
page2 = pattern("L", 20, 10, lambda x, y: (x * 12 + y * 5) % 256)
page3 = pattern("RGB", 12, 8, lambda x, y: (x * 20, y * 30, (x + y) * 10))
page1.save("bilevel_g4_minisblack.tif", compression="group4", dpi=(300, 300))
page2.save("page2.tif", compression="packbits")
page3.save("rgb.tif")
subprocess.run(["tiffcp", "bilevel_g4_minisblack.tif", "page2.tif", "rgb.tif", "three_pages.tif"], check=True)
os.remove("page2.tif")
subprocess.run(["tiffcp", "-f", "lsb2msb", "-c", "none", "bilevel_g4_minisblack.tif",
                "bilevel_lsb2msb.tif"], check=True)
Image.new("1", (8, 8), 255).save("res_cm.tif", resolution=118.11, resolution_unit=3)
Image.new("1", (8, 8), 255).save("res_none.tif", resolution=72, resolution_unit=1)

# A grey picture with distinct corners, and one with an Exif orientation of 6 (turned a quarter).
jpeg = pattern("L", 30, 20, lambda x, y: 255 if (x < 6 and y > 13) else (40 + x * 3 + y * 2) % 256)
jpeg.save("plain.jpg", quality=95)
exif = Image.Exif()
exif[274] = 6
jpeg.save("orient6.jpg", quality=95, exif=exif.tobytes())
pattern("RGB", 16, 16, lambda x, y: (x * 16, 255 - y * 16, 128)).save("colour.jpg", quality=90)
