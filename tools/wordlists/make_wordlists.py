#!/usr/bin/env python3
"""Writes the text readers' word lists into resources/:

  exprtext   dynamics and expression marks       } terms of the music glossary of the lilypond-doc-html
  techntext  playing technique                   } package (Documentation/music-glossary/: a page a
  tempotext  tempo words                         } term, with its names in eight languages)
  compotext  credit words naming the composer    } the creator types of the MusicXML schema with
  lyrictext  credit words naming the lyricist    } their translations from the FreeDict dictionaries

exprtext also takes the letter dynamics that the schema names ("sf", "sfz"), of which the glossary gives
only a few.

Each file is a run of words in Windows Latin 1 (code page 1252), each ended by a 0 byte, and an empty
word at the end. Words with characters outside the code page are dropped. The only hand-written input is
the rule table below: which glossary pages and which words in a term's definition send it to a list.

Usage:
  make_wordlists.py [OUTPUT_FOLDER]     write the lists (default: resources/ of this repository)
  make_wordlists.py --check             exit 0 when the inputs are installed, 1 when not
"""
import gzip
import html
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
GLOSSARY = '/usr/share/doc/lilypond/html/Documentation/music-glossary'
SCHEMAS = os.path.normpath(os.path.join(ROOT, '..', '..', 'shared', 'schemas'))
SCHEMAS_FALLBACK = '/work/shared/schemas'
FREEDICT = '/usr/share/dictd'
FREEDICT_LANGUAGES = ['deu', 'fra', 'ita', 'spa']

# The rule table. A term's page goes to the first list whose rule it meets: it is one of the list's
# pages, it is linked from one of them, or its definition names one of the list's words.
RULES = [
    ('tempotext', {
        'pages': ['tempo-indication', 'metronome-mark', 'metronomic-indication'],
        'linked_from': ['tempo-indication'],
        'definition': r'\btempo\b|\bslowing\b|\bspeed(ing)?\b',
        'except': ['feathered-beam'],
    }),
    ('exprtext', {
        'pages': ['dynamics', 'expression-mark', 'mezzo', 'accent', 'legato', 'staccato', 'tenuto',
                  'non_002dlegato', 'al-niente', 'dal-niente'],
        'linked_from': ['dynamics'],
        'definition': r'\bloud(ness)?\b|\bquiet\b|\bsoft(ly)?\b|\bvolume\b|\bdynamics?\b',
        'except': ['percent-repeat', 'simile', 'hairpin'],
    }),
    ('techntext', {
        'pages': ['harmonics', 'flageolet', 'pizzicato', 'sul-g', 'tremolo', 'glissando', 'arpeggio',
                  'laissez-vibrer', 'loco', 'a-due', 'portato'],
        'linked_from': [],
        'definition': r'\bbow(ed|ing)?\b|\bpluck(ed|ing)?\b|\bmuted?\b|\bpedal\b|\bharmonics\b',
        'except': ['slur', 'strings', 'diatonic-scale', 'functional-harmony', 'scale-degree'],
    }),
]
# Pages that are no musical words of a score: the glossary's own chapters and lists.
SKIP_PAGES = {'index', 'index_toc', 'musical-terms-a_002dz', 'non_002dwestern-terms-a_002dz',
              'duration-names-notes-and-rests', 'pitch-names', 'literature-used', 'lilypond',
              'gnu-free-documentation-license'}

# Credit words: the schema's creator types, each with the list it goes to, and the plain words that
# stand beside a name in a credit.
CREATOR_LISTS = {'composer': 'compotext', 'arranger': 'compotext', 'lyricist': 'lyrictext', 'poet': 'lyrictext'}
CREDIT_WORDS = {'music': 'compotext', 'words': 'lyrictext', 'lyrics': 'lyrictext', 'text': 'lyrictext'}
# Senses of a dictionary entry taken: untagged ones and those of music and literature.
SENSE_TAGS_TAKEN = {'mus.', 'lit.'}
DICTD_DIGITS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'


def schemas_folder():
    return SCHEMAS if os.path.isdir(SCHEMAS) else SCHEMAS_FALLBACK


def inputs_installed():
    return (os.path.isdir(GLOSSARY) and os.path.isdir(schemas_folder()) and
            all(os.path.exists(os.path.join(FREEDICT, 'freedict-eng-%s.index' % l)) for l in FREEDICT_LANGUAGES))


def plain(fragment):
    return re.sub(r'\s+', ' ', html.unescape(re.sub(r'<[^>]+>', '', fragment))).strip()


def read_page(name):
    text = open(os.path.join(GLOSSARY, name + '.html'), encoding='utf-8').read()
    start = text.find('<h2')
    end = text.find('<hr', start)
    body = text[start:end]
    heading = plain(re.search(r'<h2[^>]*>(.*?)</h2>', body, re.S).group(1))
    heading = re.sub(r'^[\d.]+\s*', '', heading)
    paragraphs = re.findall(r'<p>(.*?)</p>', body, re.S)
    names = []
    definition = []
    see_also = body.find('See also')
    for p in paragraphs:
        if re.match(r'^\s*ES[:,]', p):
            # One language a line: its label (one of the eight), then the names, comma-separated.
            for line in html.unescape(p).split('\n'):
                line = re.sub(r'^\s*(ES|I|F|D|NL|DK|S|FI)[:,]', '', line)
                names += [plain(w).strip(' .') for w in line.split(',')]
        elif body.find(p) < see_also or see_also < 0:
            definition.append(p)
    links = re.findall(r'href="([^"#/]+)\.html', body[see_also:]) if see_also >= 0 else []
    definition_html = ' '.join(definition)
    # The short forms a definition gives: "abbreviated <var>rit.</var>", "(<b>pp</b>)".
    abbreviations = [plain(v) for v in re.findall(r'(?:bbrev\w*|notated|abbr\.)[^.<]{0,20}(?:<var>(.*?)</var>)',
                                                   definition_html, re.S)]
    abbreviations += [plain(v) for v in re.findall(r'(?:bbrev\w*|or)\s+<var>(.*?)</var>', definition_html, re.S)]
    abbreviations += [plain(v) for v in re.findall(r'\(<b>(.*?)</b>\)', definition_html, re.S)]
    abbreviations += re.findall(r'\babbr(?:eviated)?\.?\s+(?:to\s+)?([A-Za-z]+\.)', plain(definition_html))
    return {
        'heading': heading,
        'names': names,
        'abbreviations': abbreviations,
        'definition': plain(definition_html),
        'links': links,
    }


def glossary_lists():
    pages = {}
    for file in sorted(os.listdir(GLOSSARY)):
        if file.endswith('.html') and file[:-5] not in SKIP_PAGES:
            pages[file[:-5]] = read_page(file[:-5])
    lists = {name: [] for name, _ in RULES}
    for name in sorted(pages):
        page = pages[name]
        for list_name, rule in RULES:
            linked = any(name in pages.get(p, {'links': []})['links'] for p in rule['linked_from'])
            if name in rule['except']:
                continue
            if name in rule['pages'] or linked or re.search(rule['definition'], page['definition'], re.I):
                lists[list_name] += [page['heading']] + page['names'] + page['abbreviations']
                break
    return lists


def dictd_number(text):
    n = 0
    for c in text:
        n = n * 64 + DICTD_DIGITS.index(c)
    return n


def freedict_translations(language, words):
    data = gzip.open(os.path.join(FREEDICT, 'freedict-eng-%s.dict.dz' % language)).read()
    found = {w: [] for w in words}
    for line in open(os.path.join(FREEDICT, 'freedict-eng-%s.index' % language), encoding='utf-8'):
        fields = line.rstrip('\n').split('\t')
        if len(fields) != 3 or fields[0] not in found:
            continue
        entry = data[dictd_number(fields[1]):dictd_number(fields[1]) + dictd_number(fields[2])].decode('utf-8')
        lines = entry.split('\n')
        if len(lines) < 2 or '<v>' in lines[0]:
            continue
        sense = lines[1]
        tags = set(re.findall(r'\[([^\]]+)\]', sense))
        if tags - SENSE_TAGS_TAKEN:
            continue
        for term in sense.split(','):
            gendered = re.search(r'<(masc|fem|neut|pl)>', term) is not None
            term = re.sub(r'<[^>]*>|\[[^\]]*\]', '', term).strip()
            # German senses mark every noun with its gender; an unmarked term there is a verb form.
            if term and (language != 'deu' or gendered):
                found[fields[0]].append(term)
    return found


def creator_types():
    text = open(os.path.join(schemas_folder(), 'musicxml-2.0', 'identity.mod'), encoding='utf-8').read()
    named = re.search(r'Standard type values are ([^.]*)\.', text).group(1)
    types = [t for t in re.split(r',\s*(?:and\s+)?|\s+and\s+', named) if t]
    # The schema names its three standard types; the poet of a song is credited as its lyricist.
    return types + [t for t in CREATOR_LISTS if t not in types]


def dynamics_marks():
    """The letter dynamics the schema names, as printed ("sf", "sfz", "fp"). The glossary gives only a few
    of them. One-letter marks stay out: a lone "p" or "f" is read as a dynamic without the list, and as a
    word of the list it would make any text holding the letter an expression."""
    text = open(os.path.join(schemas_folder(), 'musicxml-2.0', 'common.mod'), encoding='utf-8').read()
    content = re.search(r'<!ELEMENT dynamics \(\(([^)]*)\)\*\)>', text).group(1)
    names = [n.strip() for n in content.split('|')]
    return [n for n in names if len(n) > 1 and n != 'other-dynamics']


def credit_lists():
    lists = {'compotext': [], 'lyrictext': []}
    english = {}
    for t in creator_types():
        if t in CREATOR_LISTS:
            english[t] = CREATOR_LISTS[t]
    english.update(CREDIT_WORDS)
    for word, target in english.items():
        lists[target].append(word)
    for language in FREEDICT_LANGUAGES:
        translations = freedict_translations(language, list(english))
        for word, target in english.items():
            lists[target] += translations[word]
    return lists


def encode(words):
    seen = set()
    out = bytearray()
    for w in words:
        w = w.strip()
        if not w or w == '?' or w in seen:
            continue
        try:
            b = w.encode('cp1252')
        except UnicodeEncodeError:
            continue
        if b'\0' in b:
            continue
        seen.add(w)
        out += b + b'\0'
    out += b'\0'
    return bytes(out)


def build():
    lists = glossary_lists()
    lists['exprtext'] += dynamics_marks()
    lists.update(credit_lists())
    return {name: encode(words) for name, words in lists.items()}


def main(argv):
    if argv and argv[0] == '--check':
        return 0 if inputs_installed() else 1
    if not inputs_installed():
        print('make_wordlists.py: the glossary, the schemas or the FreeDict dictionaries are not installed',
              file=sys.stderr)
        return 1
    folder = argv[0] if argv else os.path.join(ROOT, 'resources')
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(build().items()):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
