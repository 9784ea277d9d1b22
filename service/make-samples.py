#!/usr/bin/env python3
"""Writes the sample service's files into service/www/.

The catalogue, version file and player page are GBK with CR LF line breaks,
as the program reads them. The short sample video is made with vpxenc
(Debian package vpx-tools) when it is installed; without it the committed
video is kept.

Usage: service/make-samples.py [--host 127.0.0.1:8765]
"""

import argparse
import base64
import hashlib
import pathlib
import shutil
import subprocess
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
WWW = HERE / "www"
MEDIA_NAME = "样片.webm"

CATEGORIES = ["电影", "电视剧", "动漫", "综艺", "纪录片"]

# Entry names per category. "#引号" in a name stands for a double quote, which
# the link file holds in its place.
ENTRIES = {
    "电影": ["星河往事", "远山的回声", "长夜行者", "雨季来信", "北方以北", "青石巷",
             "白鹭洲", "一路向南", "#引号夏至#引号未至", "Blue Harbor"],
    "电视剧": ["城南旧梦 第1集", "城南旧梦 第2集", "城南旧梦 第3集", "山河故人录 第1集",
               "山河故人录 第2集", "烟火人家 第1集", "烟火人家 第2集"],
    "动漫": ["小狐狸阿橘", "星际信使", "机械少年 第1话", "机械少年 第2话", "猫咪侦探社",
             "云上的鲸"],
    "综艺": ["周末歌会 第1期", "周末歌会 第2期", "厨房大作战", "旅途有你", "笑声研究所"],
    "纪录片": ["江河万里", "古城记忆", "海洋深处", "候鸟迁徙之路", "茶山四季"],
}


def thunder(url: bytes) -> bytes:
    return b"thunder://" + base64.b64encode(b"AA" + url + b"ZZ")


def flashget(url: bytes) -> bytes:
    return b"flashget://" + base64.b64encode(b"[FLASHGET]" + url + b"[FLASHGET]") + b"&abc"


def qqdl(url: bytes) -> bytes:
    return b"qqdl://" + base64.b64encode(url)


def gbk(text: str) -> bytes:
    return text.encode("gbk")


def info_hash(name: str) -> str:
    return hashlib.sha1(gbk(name)).hexdigest().upper()


def ed2k_hash(name: str) -> str:
    return hashlib.md5(gbk(name)).hexdigest().upper()


def links(host: str) -> list:
    """One link per entry, in a rotation of the kinds the program plays."""
    media = gbk(f"http://{host}/media/{MEDIA_NAME}")
    kinds = [
        lambda n, name: media,
        lambda n, name: gbk(f"magnet:?xt=urn:btih:{info_hash(name)}&dn={name}"),
        lambda n, name: gbk(f"ed2k://|file|{name}.mkv|{700000000 + n * 1234567}|"
                            f"{ed2k_hash(name)}|/"),
        lambda n, name: thunder(gbk(f"http://dl.example.net/{name}.mp4")),
        lambda n, name: media,
        lambda n, name: flashget(gbk(f"http://dl.example.net/{name}.rmvb")),
        lambda n, name: qqdl(gbk(f"http://dl.example.net/{name}.avi")),
        lambda n, name: gbk(f"rtsp://live.example.net/{n}/stream"),
        lambda n, name: gbk(info_hash(name)),
    ]
    out = []
    n = 0
    for category in CATEGORIES:
        for name in ENTRIES[category]:
            plain = name.replace("#引号", '"').replace(" ", "")
            out.append((name, kinds[n % len(kinds)](n, plain)))
            n += 1
    return out


def crlf_lines(lines) -> bytes:
    return b"".join(line + b"\r\n" for line in lines)


def check(records: bytes) -> None:
    """Every entry must find its own record first and no category any text,
    or a choice in the list window would play another entry's link."""
    folded = records.lower()
    offset = 0
    for category in CATEGORIES:
        for name in ENTRIES[category]:
            key = gbk(name.replace("#引号", '"')).lower()
            found = folded.find(key)
            assert found == offset, f"{name}: first found at {found}, record at {offset}"
            offset = folded.index(gbk("[结束]\r\n").lower(), found) + len(gbk("[结束]\r\n"))
    for category in CATEGORIES:
        assert gbk(category) not in records, f"category {category} occurs in the link file"


def write(path: pathlib.Path, data: bytes) -> None:
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def make_video(target: pathlib.Path) -> None:
    """Two seconds of moving colour bars, VP8 in WebM."""
    vpxenc = shutil.which("vpxenc")
    if not vpxenc:
        if not target.exists():
            raise SystemExit("vpxenc (package vpx-tools) is needed to make the sample video")
        return
    width, height, frames = 160, 90, 50
    target.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        raw = pathlib.Path(tmp) / "bars.y4m"
        with raw.open("wb") as out:
            out.write(b"YUV4MPEG2 W%d H%d F25:1 Ip A1:1 C420jpeg\n" % (width, height))
            bars = [(235, 128, 128), (210, 16, 146), (170, 166, 16), (145, 54, 34),
                    (106, 202, 222), (81, 90, 240), (41, 240, 110), (16, 128, 128)]
            for f in range(frames):
                shift = f * 2
                ys, us, vs = bytearray(), bytearray(), bytearray()
                for y in range(height):
                    for x in range(width):
                        ys.append(bars[((x + shift) * 8 // width) % 8][0])
                for y in range(height // 2):
                    for x in range(width // 2):
                        bar = bars[((2 * x + shift) * 8 // width) % 8]
                        us.append(bar[1])
                        vs.append(bar[2])
                out.write(b"FRAME\n" + ys + us + vs)
        subprocess.run([vpxenc, "--codec=vp8", "--good", "--target-bitrate=100", "-q",
                        "-o", str(target), str(raw)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1:8765",
                        help="host[:port] written into the sample links")
    host = parser.parse_args().host

    write(WWW / "zaixian.txt", crlf_lines(gbk(c) for c in CATEGORIES))
    entries = b"".join(b"\r\n" + crlf_lines(gbk(e) for e in ENTRIES[c]) for c in CATEGORIES)
    write(WWW / "zaixian1.txt", entries)
    records = b"".join(gbk(name.replace("#引号", '"')) + link + gbk("[结束]") + b"\r\n"
                       for name, link in links(host))
    check(records)
    write(WWW / "liebiao.txt", records)
    write(WWW / "gx.txt", b"2.0")
    page = (HERE / "player-page.html").read_text(encoding="utf-8")
    write(WWW / "index1.php", page.replace("\r\n", "\n").replace("\n", "\r\n").encode("gbk"))
    make_video(WWW / "media" / MEDIA_NAME)


if __name__ == "__main__":
    main()
