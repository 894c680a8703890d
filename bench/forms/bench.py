#!/usr/bin/env python3
"""Parse and write speed of the form library on generated forms of about 1 MB
and 10 MB, side by side in one run with `xmllint --noout` on XML files of the
same size that describe the same windows and controls.

The form text is what the writer makes (GBK, CR LF); the XML file holds one
element per window and control with the same keys and values as attributes
(UTF-8, so the XML file is a little larger; rates are per MB). zflcheck --speed parses the
form and writes it back N times and prints MB/s for each; Rates are of CPU
time (user + system), which a busy machine disturbs far less than wall time:
zflcheck measures its own, xmllint is measured as a child process (start-up
included, negligible at these sizes), N runs, the median counts. Linear growth shows as a steady rate from the
1 MB to the 10 MB file.

    bench.py BUILD_DIR [--rounds N]
    bench.py --generate KB FILE     (writes a form of about KB kilobytes)
"""
import argparse
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile

KINDS = [
    (3, "按钮", ["水平对齐=1", "垂直对齐=0", "图标=\"icons/ok.ico\"", "聚焦框=1", "文本颜色=0xFF"]),
    (7, "编辑控件", ["多行=1", "垂直滚动=1", "只读=0", "文本颜色=0x0"]),
    (31, "静态文本", ["水平对齐=0", "字体名称=\"宋体\"", "字体大小=12", "链接进入颜色=0xFF0000"]),
    (15, "列表视图", ["列表类型=1", "整行选择=1", "网格=1", "文本背景色=0xFFFFFF"]),
]
def generate(target_bytes):
    """The form text (GBK) and the XML text (UTF-8) describing the same
    windows and controls with the same keys, the form about target_bytes long."""
    form = ["<LanguageType = 2>"]
    xml = ['<?xml version="1.0" encoding="UTF-8"?>\n<界面>']
    size = 0

    def add(piece):
        nonlocal size
        form.append(piece)
        size += len(piece.encode("gbk"))

    w = 0
    while size < target_bytes:
        w += 1
        add("\r\n窗口 窗口%d<类型=2/*重叠式窗口*/,标题=\"窗口%d\",边框=1,客户区风格=0,背景类型=0,"
            "坐标X=20,坐标Y=20,宽度=480,高度=380>\r\n{\r\n    事件映射<0x00000001,窗口%d_创建> "
            "/*事件_窗口_创建*/\r\n    层 第一层\r\n    {" % (w, w, w))
        xml.append('\n<窗口 名称="窗口%d" 类型="2" 标题="窗口%d" 边框="1" 客户区风格="0" 背景类型="0" 坐标X="20" '
                   '坐标Y="20" 宽度="480" 高度="380">\n  <事件映射 代码="0x00000001" 函数="窗口%d_创建"/>\n  '
                   '<层 名称="第一层">' % (w, w, w))
        for c in range(40):
            t, title, keys = KINDS[c % len(KINDS)]
            name = "%s%d" % (title, c)
            add("\r\n        控件 %s<类型=%d/*%s*/,标题=\"第%d个\",坐标X=%d,坐标Y=%d,宽度=60,高度=30,%s>"
                % (name, t, title, c, c, c * 2, ",".join(keys)))
            attrs = " ".join('%s="%s"' % (k.split("=")[0], k.split("=", 1)[1].strip('"')) for k in keys)
            events = ""
            if c % 4 == 0:
                add("\r\n        {\r\n            事件映射<0x00010001,%s_单击> /*事件_按钮_单击*/\r\n        }" % name)
                events = '<事件映射 代码="0x00010001" 函数="%s_单击"/>' % name
            xml.append('\n    <控件 名称="%s" 类型="%d" 标题="第%d个" 坐标X="%d" 坐标Y="%d" 宽度="60" 高度="30" %s>%s</控件>'
                       % (name, t, c, c, c * 2, attrs, events))
        add("\r\n    }\r\n}")
        xml.append("\n  </层>\n</窗口>")
    xml.append("\n</界面>\n")
    return "".join(form).encode("gbk"), "".join(xml).encode("utf-8")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--generate":
        form, _ = generate(int(sys.argv[2]) * 1024)
        with open(sys.argv[3], "wb") as f:
            f.write(form)
        return
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--rounds", type=int, default=5)
    args = ap.parse_args()
    zflcheck = os.path.join(args.build, "ide", "zfl", "zflcheck")
    if not os.path.exists(zflcheck):
        sys.exit("bench_forms: build zflcheck first (%s)" % zflcheck)
    with tempfile.TemporaryDirectory() as tmp:
        print("%-8s %12s %12s %12s %14s" % ("size", "zfl parse", "zfl write", "xmllint", "parse/xmllint"))
        for mb in (1, 10):
            form, xml = generate(mb * 1024 * 1024)
            fpath = os.path.join(tmp, "f%d.zfl" % mb)
            xpath = os.path.join(tmp, "f%d.xml" % mb)
            open(fpath, "wb").write(form)
            open(xpath, "wb").write(xml)
            # The canonical text of the generated form is the form itself.
            out = subprocess.run([zflcheck, fpath], capture_output=True, check=True).stdout
            if out != form:
                sys.exit("bench_forms: the generated form does not read back to itself")
            r = subprocess.run([zflcheck, "--speed", fpath, str(args.rounds)], capture_output=True, text=True,
                               check=True).stdout
            m = re.search(r"parse ([\d.]+) MB/s write ([\d.]+) MB/s", r)
            parse, write = float(m.group(1)), float(m.group(2))
            times = []
            for _ in range(args.rounds):
                before = resource.getrusage(resource.RUSAGE_CHILDREN)
                subprocess.run(["xmllint", "--noout", xpath], check=True)
                after = resource.getrusage(resource.RUSAGE_CHILDREN)
                times.append(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
            xml_rate = len(xml) / (1024 * 1024) / statistics.median(times)
            print("%-8s %9.1f MB/s %7.1f MB/s %7.1f MB/s %14.2f" % (
                "%.1f MB" % (len(form) / 1048576), parse, write, xml_rate, parse / xml_rate))
            print("         (xml file %.1f MB)" % (len(xml) / 1048576))


if __name__ == "__main__":
    main()
