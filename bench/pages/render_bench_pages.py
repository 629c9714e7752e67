#!/usr/bin/python3
"""Renders the recogniser's benchmark pages with headless Chromium, as a user's screen
shows them: Chinese prose with Latin words and digits from the browser corpus's sources
(the Debian FAQ in Chinese and own_texts.txt), in WenQuanYi Micro Hei.

- page.png: a 1920 x 1080 article page, a title bar and two columns of 16 px text.
- tall.png: a 1080 x 6000 page of one column, a long page captured whole.
- page4k.png: page.png's layout on a 3840 x 2160 screen at twice the scale.

Usage: render_bench_pages.py OUT_DIR
"""
import html
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests/localocr/browser_corpus"))
import make_browser_corpus as corpus  # noqa: E402  (the corpus's text sources and browser)

# Name: the window's size in CSS pixels, the columns, the device scale.
PAGES = {"page": (1920, 1080, 2, 1), "tall": (1080, 6000, 1, 1), "page4k": (1920, 1080, 2, 2)}

STYLE = """
body { margin: 0; background: #fdfdfb; color: #222; font: 16px/1.7 "WenQuanYi Micro Hei"; }
header { background: #2b4a6f; color: #fff; padding: 10px 40px; font-size: 18px; }
nav { padding: 6px 40px; border-bottom: 1px solid #ddd; color: #2b4a6f; font-size: 14px; }
nav span { margin-right: 28px; }
main { padding: 16px 40px; column-gap: 56px; }
h2 { font-size: 20px; margin: 0 0 6px; }
p { margin: 0 0 12px; text-align: justify; }
"""


def paragraphs():
    """Paragraphs of prose in a fixed order: every run of the FAQ, then own_texts.txt's."""
    runs = [" ".join(run) for run in corpus.faq_prose()]
    runs += corpus.own_texts()["prose"]
    return [run for run in runs if len(run) >= 40]


def page_html(columns, texts):
    body = "".join(f"<p>{html.escape(text)}</p>" for text in texts)
    return (f"<!doctype html><html><head><meta charset='utf-8'><style>{STYLE}"
            f"main {{ column-count: {columns}; }}</style></head><body>"
            "<header>Debian 常见问题解答 · 第 2 章</header>"
            "<nav><span>首页</span><span>文档</span><span>下载</span><span>支持</span>"
            "<span>关于 Debian</span></nav>"
            f"<main><h2>基本信息与安装</h2>{body}</main></body></html>")


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    texts = paragraphs()
    with tempfile.TemporaryDirectory() as work_name:
        work = Path(work_name)
        for name, (width, height, columns, scale) in PAGES.items():
            source = work / f"{name}.html"
            source.write_text(page_html(columns, texts), encoding="utf-8")
            picture = corpus.screenshot(source, width, height, work, scale)
            picture.save(out / f"{name}.png")


if __name__ == "__main__":
    main()
