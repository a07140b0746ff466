#!/usr/bin/env python3
"""Writes the spelling data of the engine's text languages and the user dictionary, under resources/Velnor/:

  Langs/<language>/langdata.txt   character classes, punctuation lists, costs, lone-character costs and
                                  the letter groups that misreads often make
  Langs/<language>/sylngram.bin   letter n-gram costs (27 letters: a-z, then the language's other letters
                                  as one), 20,962 bytes
  User/dict.txt                   tempo, expression and technique terms from the tables below and the words
                                  of the instrument names in resources/instrtext, instrtextD and instrtextI

The n-gram costs are learned from the Debian word lists (packages wamerican, wngerman, wfrench, witalian,
wspanish, wdutch, wdanish in /usr/share/dict). Debian has no Latin list: Latin takes the Italian tables.
Every file is in the engine's text code (tools/engine_text_code.txt), never UTF-8; words with characters
outside the language's letters are left out. One word in ten (by a checksum of the word) is held out of
the counts so that the engine's tests can price words the tables never saw.

Usage:
  make_langdata.py [OUTPUT_FOLDER]         write the data (default: resources/Velnor of this repository)
  make_langdata.py --test-words FOLDER     write <language>.txt with 1,000 held-out words of 5 to 12
                                           letters, each followed by two garbled forms (two letters
                                           replaced; inner letters shuffled), one word a line
"""
import math
import os
import random
import re
import struct
import sys
import zlib
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
DICT = '/usr/share/dict'

# The word list of each language and the letters it adds to a-z (lower case; their capitals follow).
LANGUAGES = {
    'Danish': ('danish', 'æøåé'),
    'Dutch': ('dutch', 'ëéïèöüêó'),
    'English': ('american-english', ''),
    'French': ('french', 'éâèîçêûïôàüëùÿ'),
    'German': ('ngerman', 'äöüß'),
    'Italian': ('italian', 'àèéìíòóùú'),
    'Spanish': ('spanish', 'áéíñóúü'),
}
SAME_AS = {'Latin': 'Italian'}

LOWER = 'abcdefghijklmnopqrstuvwxyz'
UPPER = LOWER.upper()
DIGITS = '0123456789'
ALPHABET = 27
OTHER_LETTER = 26
HELD_OUT_ONE_IN = 10
TRAINING_WORDS = 40000  # enough for stable trigram counts; keeps a run to a few seconds
TARGET_PER_CHAR = 1500  # mode-0 cost a character of a held-out word should have on average
GARBLED_PER_CHAR = 3000  # and of a garbled word
COST_SCALE = 102        # the word cost's final factor

# The engine's own signs (bytes of its text code).
SHARP, FLAT = '\u266f', '\u266d'
OPEN_SINGLE, APOSTROPHE, OPEN_DOUBLE, CLOSE_DOUBLE = '\u2018', '\u2019', '\u201c', '\u201d'
DASH, LIG_FI, LIG_FL = '\u2013', '\ufb01', '\ufb02'

COSTS = [
    ('tgramtowordfreq_len3', 10), ('tgramtowordfreq_len4', 10), ('tgramtowordfreq_per1', 10),
    ('notindictcost', 100), ('wierdtgramcharcost', 120), ('ucifornonucicost', 50), ('blockcapscost', 20),
    ('twoletterwordcost', 20), ('wordtoolongcost', 100), ('inuserdictcost', 4), ('wierdcost', 40),
    ('wierdperlencost', 30), ('nodictwordcost', 10), ('nodictwordperlencost', 15), ('numbercost', 20),
    ('numberperlencost', 5), ('numberperlensqcostx10', 1), ('wordseparatorcost', 10),
    ('apostropheesscost', 5), ('knownpuncper1cost', 2), ('unknownpuncper1cost', 15), ('badpuncper1cost', 40),
]

UNSAFE_SEGMENTS = ['rn', 'cl', 'vv', 'ri', 'ii', 'li', 'il', 'll', 'lI', 'Il', 'nn', 'ni', 'in', 'iu', 'ui',
                   '1l', 'l1', 'rr', 'tl', 'lt', 'ln', 'fi', 'fl', 'rnn', 'iii']
UNSAFE_IN_GOOD_WORD = ['rn', 'cl', 'vv', 'ii', 'lI', 'Il', '1l', 'l1', 'ri']

# The user dictionary's own terms: tempo, expression and playing technique as printed in scores.
TEMPO_TERMS = '''
largo larghetto lento adagio adagietto grave andante andantino moderato allegretto allegro vivace
vivacissimo presto prestissimo tempo primo rit ritard ritardando rall rallentando accel accelerando
rubato meno mosso più poco molto assai non troppo sostenuto ritenuto riten stringendo allargando
morendo calando smorzando slargando doppio movimento comodo giusto alla breve marcia valse walzer
langsam schnell mäßig ruhig lebhaft bewegt breit etwas sehr nicht zu
lent vif modéré très assez animé retenu cédez vite
slowly slow fast quickly moderately lively steady gently freely
'''
EXPRESSION_TERMS = '''
dolce dolciss cantabile espressivo espr legato staccato stacc marcato marc tenuto ten sforzando sfz sf
sffz fz fp rf rfz pp ppp pppp mp mf ff fff ffff cresc crescendo dim diminuendo decresc decrescendo
con brio fuoco anima grazioso giocoso maestoso agitato animato leggiero leggero pesante scherzando
semplice sotto voce mezza mezzo tranquillo sempre subito sub simile sim dolente lamentoso mesto
affettuoso amoroso appassionato brillante calmo deciso delicato energico furioso lusingando misterioso
nobilmente parlando piacevole risoluto scherzoso sereno soave sonoro spiritoso teneramente tenero
zart ausdrucksvoll kräftig leise laut innig
doux expressif léger lié
softly loud sweetly
'''
TECHNIQUE_TERMS = '''
pizz pizzicato arco col legno sul ponticello pont tasto tremolo trem sord sordino sordini senza div
divisi unis unisono gliss glissando ped loco ottava 8va 8vb 15ma fine coda segno capo dal al
vibrato vib spiccato détaché martelé saltando jeté flautando armonici harmonics mute muted open
una corda tre corde m.d. m.s. r.h. l.h. solo soli tutti
gestopft offen dämpfer mit ohne
sourdine avec sans
'''


def engine_code():
    """Unicode character -> byte of the engine's text code, from the committed table."""
    table = {}
    with open(os.path.join(ROOT, 'tools', 'engine_text_code.txt'), encoding='ascii') as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            byte, code = line.split()
            table[chr(int(code, 16))] = int(byte, 16)
    return table


CODE = engine_code()
TO_BYTES = str.maketrans({c: chr(b) for c, b in CODE.items()})


def encode(text):
    """The text in the engine's code; a character the code cannot hold is an error."""
    if any(c not in CODE for c in text):
        raise ValueError('not in the engine text code: %r' % text)
    return text.translate(TO_BYTES).encode('latin-1')


def letters_of(extra):
    return LOWER + extra + UPPER + ''.join(c.upper() for c in extra if c.upper() in CODE and len(c.upper()) == 1
                                           and c.upper() != c)


def read_words(list_name, extra):
    plain = re.compile('[%s]+' % re.escape(letters_of(extra)))
    with open(os.path.join(DICT, list_name), encoding='utf-8') as f:
        lines = f.read().splitlines()
    # The list's own order, each word once.
    return list(dict.fromkeys(w for w in lines if plain.fullmatch(w)))


def held_out(word):
    # The words are letters of Latin 1 only, where the engine's code and Latin 1 agree.
    return zlib.crc32(word.encode('latin-1')) % HELD_OUT_ONE_IN == 0


def split_words(words):
    training, testing = [], []
    for w in words:
        (testing if held_out(w) else training).append(w)
    stride = max(1, -(-len(training) // TRAINING_WORDS))
    return training[::stride], testing


def letter_map(extra):
    m = [255] * 256
    for i, c in enumerate(LOWER):
        m[ord(c)] = i
        m[ord(c.upper())] = i
    for c in letters_of(extra):
        if c.lower() not in LOWER:
            m[CODE[c]] = OTHER_LETTER
    return m


def counts(words, lmap):
    singles = [0] * ALPHABET
    pairs = [0] * ALPHABET ** 2
    triples = [0] * ALPHABET ** 3
    index = {c: lmap[CODE[c]] for c in set(''.join(words))}
    for word in words:
        idx = [index[c] for c in word]
        for x in idx:
            singles[x] += 1
        for x, y in zip(idx, idx[1:]):
            pairs[x * ALPHABET + y] += 1
        for x, y, z in zip(idx, idx[1:], idx[2:]):
            triples[(x * ALPHABET + y) * ALPHABET + z] += 1
    return singles, pairs, triples


def log_costs(singles, pairs, triples):
    """-ln p with add-one, p the share of the letter, letter pair or letter triple among all of its size
    (a rare pair makes every triple it starts rare too, which a cost given the pair would not say)."""
    def costs(table):
        total = sum(table) + len(table)
        return [-math.log((n + 1) / total) for n in table]

    return costs(singles), costs(pairs), costs(triples)


def quantise(values, c, d):
    return [max(0, min(255, int(round(c * v - d)))) for v in values]


LENGTH_COSTS = [0, 19, 14, 14, 19, 23, 32, 37, 42, 46]


def length_cost(n):
    return LENGTH_COSTS[n] if n < len(LENGTH_COSTS) else 7 * n - 17


def mode0_cost(word, lmap, single_q, pair_q, triple_q):
    """The engine's letter cost of a plain word (letters only, no punctuation), times its scale."""
    idx = [lmap[CODE[c]] for c in word]
    n = len(idx)
    if n == 1:
        cost = single_q[idx[0]]
    elif n == 2:
        cost = pair_q[idx[0] * ALPHABET + idx[1]]
    else:
        total = sum(triple_q[(x * ALPHABET + y) * ALPHABET + z] for x, y, z in zip(idx, idx[1:], idx[2:]))
        cost = n * total // (3 * (n - 2))
    return (cost + length_cost(n)) * COST_SCALE


def calibrate(testing, lmap, logs):
    """The scale c and shift d of the costs c (-ln p) - d that give held-out words about TARGET_PER_CHAR a
    character in mode 0 and their garbled forms about GARBLED_PER_CHAR: the shift sets the contrast."""
    sample = [w for w in testing if 5 <= len(w) <= 12]
    sample = sample[::max(1, len(sample) // 600)]
    rng = random.Random(7)
    garbled = [garbled_forms(w, rng)[k % 2] for k, w in enumerate(sample)]
    triples = logs[2]

    def indexed(words):
        out = []
        for w in words:
            idx = [lmap[CODE[c]] for c in w]
            out.append((len(w), [(x * ALPHABET + y) * ALPHABET + z for x, y, z in zip(idx, idx[1:], idx[2:])]))
        return out

    words, wrong = indexed(sample), indexed(garbled)
    used = sorted({t for _, ts in words + wrong for t in ts})
    logs_used = [triples[t] for t in used]

    def per_char(c, d, group):
        q = dict(zip(used, quantise(logs_used, c, d)))
        total = 0.0
        for n, ts in group:
            total += (n * sum(q[t] for t in ts) // (3 * (n - 2)) + length_cost(n)) * COST_SCALE / n
        return total / max(1, len(group))

    def scale_for(d):
        low, high = 0.5, 400.0
        for _ in range(18):
            middle = (low + high) / 2
            if per_char(middle, d, words) < TARGET_PER_CHAR:
                low = middle
            else:
                high = middle
        return (low + high) / 2

    low, high = 0.0, 1000.0
    for _ in range(12):
        d = (low + high) / 2
        if per_char(scale_for(d), d, wrong) < GARBLED_PER_CHAR:
            low = d
        else:
            high = d
    d = round((low + high) / 2, 2)
    return round(scale_for(d), 4), d


def sylngram(lmap, sq, pq, tq):
    data = struct.pack('<i', ALPHABET) + bytes(256) + bytes(lmap)
    data += bytes(sq) + bytes(ALPHABET % 4)
    data += bytes(pq) + bytes(ALPHABET ** 2 % 4)
    data += bytes(tq) + bytes(ALPHABET ** 3 % 4)
    assert len(data) == 20962
    return data


def langdata(extra, one_letter_words):
    letters = letters_of(extra)
    upper = ''.join(c for c in letters if c.isupper())
    lower = ''.join(c for c in letters if c.islower())
    word_letters = letters + LIG_FI + LIG_FL
    spanish = 'ñ' in extra
    opening = '([\'"' + OPEN_SINGLE + OPEN_DOUBLE + ('¡¿' if spanish else '')
    closing = ')].,;:!?\'"' + APOSTROPHE + CLOSE_DOUBLE
    others = '-&/+#*%$' + DASH + SHARP + FLAT + '©'
    known = word_letters + DIGITS + ''.join(dict.fromkeys(opening + closing + others))
    classes = [
        ('knownsymbols', known),
        ('wordstart', word_letters),
        ('wordend', word_letters),
        ('wordmiddle', word_letters + "'-" + APOSTROPHE),
        ('mustbeword', word_letters),
        ('numberstart', DIGITS),
        ('numberend', DIGITS),
        ('numbermiddle', DIGITS + '.,:/-'),
        ('mustbenumber', DIGITS),
        ('wordseparator', '-/' + DASH),
        ('hyphenator', '-' + DASH),
        ('styleindicator', 'abdefghkmnpqrstuvwyzABDEGHKMNPQRSW'),
        ('widthindicator', 'mwMW'),
        ('couldbegraphic', '-.,:;\'"()[]/!1lIoO0' + OPEN_SINGLE + APOSTROPHE + OPEN_DOUBLE + CLOSE_DOUBLE
         + DASH + SHARP + FLAT),
        ('uppercase', upper),
        ('lowercase', lower),
        ('okbeforeword', opening),
        ('okafterword', closing),
        ('okbeforenumber', '([#$+-'),
        ('okafternumber', ').,;:%'),
    ]
    out = [b'SymbolTypesStart']
    for key, chars in classes:
        out.append(key.encode() + b' ' + encode(chars))
    out.append(b'SymbolTypesEnd')
    before_word = list(opening) + ['("', "('", '["', '(' + OPEN_DOUBLE]
    after_word = list(closing) + ['.)', '),', ').', ');', '."', ',"', '!"', '?"', '...', '.' + CLOSE_DOUBLE,
                                  ',' + CLOSE_DOUBLE, "'s", APOSTROPHE + 's', '-']
    before_number = ['(', '[', '#', '$', '+', '-']
    after_number = [')', '.', ',', ';', ':', '%', ').', '),', 'st', 'nd', 'rd', 'th', '.)']
    out.append(b'PuncStringsStart')
    for key, entries in (('beforeword', before_word), ('afterword', after_word),
                         ('beforenumber', before_number), ('afternumber', after_number)):
        entries = list(dict.fromkeys(entries))
        out.append(key.encode() + b' ' + b' '.join(encode(e) for e in entries))
    out.append(b'PuncStringsEnd')
    out.append(b'DictionaryCostsStart')
    for key, value in COSTS:
        out.append(('%s %d' % (key, value)).encode())
    out.append(b'DictionaryCostsEnd')
    out.append(b'LoneCostsStart')
    for c in known:
        if c in one_letter_words:
            cost = 10
        elif c in DIGITS or c in '-&' + DASH:
            cost = 8
        elif c in letters:
            cost = 40
        elif c in SHARP + FLAT:
            cost = 15
        else:
            cost = 25
        out.append(encode(c) + (' %d' % cost).encode())
    out.append(b'LoneCostsEnd')
    out.append(b'UnsafeStringSegStart')
    out.append(b'unsafesegs ' + ' '.join(UNSAFE_SEGMENTS).encode())
    out.append(b'unsafeingoodword ' + ' '.join(UNSAFE_IN_GOOD_WORD).encode())
    out.append(b'UnsafeStringSegsEnd')
    return b'\n'.join(out) + b'\n'


def instrument_words():
    """The words of the instrument names and their short forms, as the instrument name files hold them."""
    words = []
    for name in ('instrtext', 'instrtextD', 'instrtextI'):
        with open(os.path.join(ROOT, 'resources', name), 'rb') as f:
            data = f.read()
        at = 0
        while at < len(data) and data[at] != 0:
            for _ in range(2):
                end = data.index(b'\0', at)
                words += data[at:end].decode('cp1252').split()
                at = end + 1
                if data[at] == 1:
                    break
            at += 2  # the programme's marker and number
    return words


def user_dictionary():
    words = TEMPO_TERMS.split() + EXPRESSION_TERMS.split() + TECHNIQUE_TERMS.split() + instrument_words()
    kept = {}
    for word in words:
        word = word.strip('.,;:()"\'')
        if len(word) < 2 or len(word) > 31 or any(c not in CODE for c in word):
            continue
        kept.setdefault(word.lower(), word.lower())
    ordered = sorted(kept, key=lambda w: encode(w))
    return b''.join(encode(w) + b'\n' for w in ordered)


def language_tables(language):
    list_name, extra = LANGUAGES[language]
    words = read_words(list_name, extra)
    training, testing = split_words(words)
    lmap = letter_map(extra)
    logs = log_costs(*counts(training, lmap))
    c, d = calibrate(testing, lmap, logs)
    # Single letters and pairs price whole words of one and two letters: scaled alike, never shifted.
    sq, pq, tq = quantise(logs[0], c, 0), quantise(logs[1], c, 0), quantise(logs[2], c, d)
    one_letter = {w for w in words if len(w) == 1}
    return {
        'langdata': langdata(extra, one_letter),
        'sylngram': sylngram(lmap, sq, pq, tq),
    }


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def garbled_forms(word, rng):
    """Two letters replaced by others of the same case; the inner letters shuffled."""
    chars = list(word)
    for at in rng.sample(range(len(chars)), 2):
        pool = [c for c in (LOWER if chars[at].islower() else UPPER) if c != chars[at].lower()
                and c != chars[at]]
        chars[at] = rng.choice(pool)
    replaced = ''.join(chars)
    inner = list(word[1:-1])
    shuffled = word
    for _ in range(20):
        rng.shuffle(inner)
        shuffled = word[0] + ''.join(inner) + word[-1]
        if shuffled != word:
            break
    return replaced, shuffled


def write_test_words(folder):
    for language in sorted(LANGUAGES):
        list_name, extra = LANGUAGES[language]
        _, testing = split_words(read_words(list_name, extra))
        pool = [w for w in testing if 5 <= len(w) <= 12]
        rng = random.Random(19)
        chosen = rng.sample(pool, 1000)
        lines = []
        for word in chosen:
            replaced, shuffled = garbled_forms(word, rng)
            if shuffled == word:
                shuffled = replaced
            lines.append(b' '.join(encode(w) for w in (word, replaced, shuffled)))
        write(os.path.join(folder, language + '.txt'), b'\n'.join(lines) + b'\n')


def main(argv):
    if len(argv) == 3 and argv[1] == '--test-words':
        write_test_words(argv[2])
        return 0
    root = argv[1] if len(argv) > 1 else os.path.join(ROOT, 'resources', 'Velnor')
    # The languages are independent of each other: they are worked out side by side.
    with ProcessPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        results = dict(zip(sorted(LANGUAGES), pool.map(language_tables, sorted(LANGUAGES))))
    for language in sorted(LANGUAGES):
        tables = results[language]
        for target in [language] + [k for k, v in SAME_AS.items() if v == language]:
            write(os.path.join(root, 'Langs', target, 'langdata.txt'), tables['langdata'])
            write(os.path.join(root, 'Langs', target, 'sylngram.bin'), tables['sylngram'])
    write(os.path.join(root, 'User', 'dict.txt'), user_dictionary())
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
