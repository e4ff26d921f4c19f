#!/usr/bin/env python3
"""Writes the translations of a table into a .ts file.

dayvane_en.ts takes the English of translations/english.tsv: texts with no
Chinese in them are written in English already and become their own
translation; a Chinese text missing from the table is listed and left
unfinished (the test suite then fails until it is added).

dayvane_zh_TW.ts (the file's language is zh_TW) takes the Chinese of
translations/chinese.tsv for texts written in English in the sources; every
other text is its own translation, so the Chinese interface shows the texts
as written.
  translations/fill.py [TS_FILE]
"""
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

here = Path(__file__).resolve().parent
ts_path = Path(sys.argv[1]) if len(sys.argv) > 1 else here / 'dayvane_en.ts'
cjk = re.compile('[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]')

tree = ET.parse(ts_path)
chinese = tree.getroot().get('language', '').startswith('zh')

table = {}
for line in (here / ('chinese.tsv' if chinese else 'english.tsv')).read_text(encoding='utf-8').split('\n'):
    if not line or line.startswith('#'):
        continue
    context, source, english = line.split('\t')
    unescape = lambda s: s.replace('\\n', '\n')
    table[(context, unescape(source))] = unescape(english)

missing = []
for context in tree.getroot().iter('context'):
    name = context.findtext('name')
    for message in context.iter('message'):
        source = message.findtext('source')
        translation = message.find('translation')
        english = table.get((name, source), table.get(('*', source)))
        if english is None and (chinese or not cjk.search(source)):
            english = source
        if english is None:
            missing.append(f'{name}\t{source}')
            continue
        translation.text = english
        translation.attrib.pop('type', None)

ET.indent(tree, space='    ')
body = ET.tostring(tree.getroot(), encoding='unicode')
ts_path.write_text('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n' + body + '\n', encoding='utf-8')
for m in missing:
    print('no English for:', m, file=sys.stderr)
sys.exit(1 if missing else 0)
