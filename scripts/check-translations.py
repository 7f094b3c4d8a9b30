#!/usr/bin/env python3
"""Fails when a text marked for translation in the sources has no finished
English translation in translations/corvina_en.ts, or a translation loses
a placeholder of its source or keeps Korean text.

    check-translations.py LUPDATE SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

lupdate, root = sys.argv[1], sys.argv[2]
committed = os.path.join(root, 'translations', 'corvina_en.ts')
hangul = re.compile('[\uac00-\ud7a3\u3131-\u318e]')
problems = []
with tempfile.TemporaryDirectory() as work:
    fresh = os.path.join(work, 'corvina_en.ts')
    shutil.copy(committed, fresh)
    # The committed file brought up to the sources: a text added since
    # comes in unfinished, one whose source changed loses its translation.
    subprocess.run([lupdate, '-silent', '-locations', 'none', '-no-obsolete',
                    '-source-language', 'ko_KR', '-target-language', 'en_US',
                    os.path.join(root, 'src'), '-ts', fresh], check=True)
    for context in ET.parse(fresh).getroot().iter('context'):
        name = context.find('name').text
        for message in context.iter('message'):
            source = message.find('source').text or ''
            translation = message.find('translation')
            where = '%s: %r' % (name, source)
            if translation.get('type') in ('unfinished', 'vanished', 'obsolete'):
                problems.append('no finished translation: ' + where)
                continue
            forms = ([f.text or '' for f in translation.findall('numerusform')]
                     if message.get('numerus') == 'yes' else [translation.text or ''])
            for text in forms:
                if not text.strip():
                    problems.append('an empty translation: ' + where)
                if hangul.search(text):
                    problems.append('Korean left in the translation: ' + where)
                if (message.get('numerus') != 'yes' and
                        set(re.findall(r'%\d', source)) != set(re.findall(r'%\d', text))):
                    problems.append('placeholders differ: %s -> %r' % (where, text))
for problem in problems:
    print(problem)
if problems:
    print('check-translations: %d problem(s); run lupdate on src into translations/corvina_en.ts '
          'and translate what it marks unfinished' % len(problems))
    sys.exit(1)
print('check-translations: every marked text has its English translation')
