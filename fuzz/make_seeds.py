#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/ in the byte encoding that
fuzz/fuzz_input.h reads. Run it again after changing a target's input layout; regression inputs
(files named regress-*) are kept as they are."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

SPECIAL = {'nan': 4, 'inf': 5, '-inf': 6, 'max': 7, 'tiny': 9, 'denorm': 10, 'huge': 12}


class Seed:
    def __init__(self):
        self.b = bytearray()

    def byte(self, v):
        self.b.append(v & 0xFF)
        return self

    def pick(self, v, lo):
        return self.byte(v - lo)

    def integer(self, v, lo):
        assert 0 <= v - lo < 0xF8
        return self.byte(v - lo)

    def raw32(self, v):
        self.b += struct.pack('<i', v if v < 2**31 else v - 2**32)
        return self

    def real(self, x):
        if isinstance(x, str):
            return self.byte(0xE0 + SPECIAL[x])
        q = round(x * 65536)
        if -2**31 <= q < 2**31 and q / 65536 == x:
            return self.byte(0).raw32(q)
        self.byte(0xF0)
        self.b += struct.pack('<d', x)
        return self

    def reals(self, xs):
        for x in xs:
            self.real(x)
        return self

    def text(self, s):
        data = s.encode() if isinstance(s, str) else s
        self.byte(len(data))
        self.b += data
        return self

    def raw(self, data):
        self.b += data.encode() if isinstance(data, str) else data
        return self


def write(target, name, data):
    d = os.path.join(HERE, 'corpus', target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), 'wb') as f:
        f.write(bytes(data))


# ---- molecules (type, x, y, z), coordinates in angstrom
def r(x):
    return round(x * 65536) / 65536


WATER = [(8, 0, 0, 0.1173), (1, 0, 0.7572, -0.4692), (1, 0, -0.7572, -0.4692)]
AMMONIA = [(7, 0, 0, 0.1162)] + [(1, r(0.9377 * math.cos(a)), r(0.9377 * math.sin(a)), -0.2711)
                                  for a in (0, 2 * math.pi / 3, 4 * math.pi / 3)]
METHANE = [(6, 0, 0, 0)] + [(1, 0.629, 0.629 * sx, 0.629 * sz) for sx, sz in ((1, 1), (-1, -1))] + \
          [(1, -0.629, 0.629 * sx, 0.629 * sz) for sx, sz in ((1, -1), (-1, 1))]
ETHYLENE = [(6, 0, 0, 0.6695), (6, 0, 0, -0.6695), (1, 0, 0.9289, 1.2321), (1, 0, -0.9289, 1.2321),
            (1, 0, 0.9289, -1.2321), (1, 0, -0.9289, -1.2321)]
SF6 = [(16, 0, 0, 0)] + [(9, *v) for v in ((1.56, 0, 0), (-1.56, 0, 0), (0, 1.56, 0), (0, -1.56, 0),
                                            (0, 0, 1.56), (0, 0, -1.56))]
CO2 = [(6, 0, 0, 0), (8, 0, 0, 1.16), (8, 0, 0, -1.16)]
BF3 = [(5, 0, 0, 0)] + [(9, r(1.31 * math.cos(a)), r(1.31 * math.sin(a)), 0)
                        for a in (0, 2 * math.pi / 3, 4 * math.pi / 3)]
NOISY_WATER = [(8, 0.001, -0.002, 0.1173), (1, 0.0004, 0.7572, -0.4690), (1, -0.0003, -0.7569, -0.4694)]
COINCIDENT = [(6, 1.0, 1.0, 1.0), (6, 1.0, 1.0, 1.0), (6, 1.0, 1.0, 1.0)]
HOSTILE = [(6, 'nan', 0, 0), (6, 'inf', 1, 0), (1, 'max', 'tiny', 'denorm')]

MOLECULES = {'water': WATER, 'ammonia': AMMONIA, 'methane': METHANE, 'ethylene': ETHYLENE, 'sf6': SF6,
             'co2': CO2, 'bf3': BF3, 'noisy-water': NOISY_WATER, 'coincident': COINCIDENT, 'hostile': HOSTILE}

# types are 1..3 in the targets' encoding; map elements onto them in order of first appearance
def molecule(seed, atoms, max_atoms):
    kinds = []
    for a in atoms:
        if a[0] not in kinds:
            kinds.append(a[0])
    seed.pick(len(atoms), 1)
    for a in atoms:
        seed.integer(kinds.index(a[0]) % 3 + 1, 1)
    for a in atoms:
        seed.reals(a[1:])
    return seed


def symmetry_search():
    for name, atoms in MOLECULES.items():
        write('symmetry_search', 'search-' + name, molecule(Seed().pick(0, 0), atoms, 10).pick(0, 0).b)
        for entry, label in ((1, 'symtry'), (2, 'symtryq')):
            s = molecule(Seed().pick(entry, 0), atoms, 10)
            s.pick(0, 0).real(0.01).pick(1, 0).pick(0, 0)  # true count, tol, use1, use2
            s.real(0.01).pick(0, 0)                         # tidysym tol, unqops flags
            # getsyml_: 7 functions (sp shell on atom 1, three s shells), coefficients
            s.pick(7, 1).pick(4, 0)
            for cls, atom in ((1, 1), (0, 1), (0, 2), (0, 3)):
                s.integer(cls, 0).integer(min(atom, len(atoms)), 1).pick(0, 0)
            for q in range(49):
                s.pick(0, 0).real(1.0 if q % 8 == 0 else 0.5)
            write('symmetry_search', label + '-' + name, s.b)
        s = molecule(Seed().pick(3, 0), atoms, 10).pick(0, 0).real(0.01).pick(1, 0).pick(0, 0)
        write('symmetry_search', 'symaxs-' + name, s.b)


def orbitals():
    for name in ('water', 'ammonia', 'methane', 'ethylene', 'bf3', 'co2'):
        atoms = MOLECULES[name]
        for labels in (0, 1):
            for kinds in ((0, 4), (1, 2), (3,)):  # s + Cartesian d; p + sp; spherical d
                s = molecule(Seed().pick(labels, 0), atoms, 6).pick(0, 0).pick(len(kinds), 0)
                for k in kinds:
                    s.pick(k, 0).pick(1, 1)
                s.pick(1, 0)  # the same shells on every atom
                if labels == 0:
                    s.pick(1, 0).pick(1, 0)
                    s.raw(bytes([1]) * 400)  # identity-like coefficients
                else:
                    s.pick(1 if 3 in kinds else 0, 0).integer(2, 0).pick(7, 0)
                write('orbitals', '%s-%s-%s' % (name, 'labels' if labels == 0 else 'adapted',
                                                '-'.join(map(str, kinds))), s.b)


def symmetry_arrays():
    for name in ('water', 'ammonia', 'methane', 'hostile'):
        atoms = MOLECULES[name]
        for entry in range(3):
            s = molecule(Seed().pick(entry, 0), atoms, 8)
            if entry == 0:
                s.pick(0, 0).integer(1, 0).integer(2, 0).byte(4)  # drawn 0, nops 1, order 2, CNV
                s.integer(len(atoms), 0)
                for i in range(len(atoms)):
                    s.integer(i + 1, 0)
                s.real(0.01).pick(0, 0)
            elif entry == 1:
                s.pick(0, 0).integer(1, 0).reals([1, 0, 0, 0, 1, 0, 0, 0, -1]).pick(0, 0)
            else:
                s.pick(0, 0).real(1.0).reals([0, 0, 1]).pick(1, 0).byte(4).integer(3, 0).integer(6, 0)
                s.integer(3, 0).integer(3, 0)
            write('symmetry_arrays', '%s-%d' % (name, entry), s.b)


def thermoc():
    cases = {
        'water': ('C2v', 2, [1595.0, 3657.0, 3756.0], [0.6148, 1.1553, 1.7701], 18.0106),
        'co2': ('DIH', 0, [667.0, 667.0, 1333.0, 2349.0], [0.0, 43.1, 43.1], 43.9898),
        'methane': ('TD ', 3, [1306.0] * 3 + [1534.0] * 2 + [2917.0] + [3019.0] * 3, [3.19, 3.19, 3.19], 16.0313),
        'argon': ('KH ', 0, [], [0.0, 0.0, 0.0], 39.9624),
        'imaginary': ('CS ', 1, [-120.0, 15.0, 800.0], [10.0, 20.0, 30.0], 30.0),
    }
    for name, (pg, n, freq, mom, mass) in cases.items():
        for T, tag in ((298.15, ''), (0.05, '-cold')):
            s = Seed().byte(0).text(pg).integer(n + 2, -2).pick(len(freq), -1).reals(freq).reals(mom)
            s.reals([mass, 10.0, 0.0, 0.0, 0.0, T, 1.0, 0.9])
            write('thermoc', name + tag, s.b)


PALETTE = [0x80000001, 0x80000002, 0x80000010, 0x80000020, 0x80000040, 0x80000100, 0x80000800, 0x8000FF00,
           0x80010800, 0x80010000, 0x80020000, 0x80040000, 0x80080000, 0xC0000000, 0x80000080, 0x80000011,
           0x80000042, 0x80020042, 6, 7, 8, 501, 0, 0x80000000]


def row(seed, code, group, xyz, radius=1.0, weight=1.0, priority=0):
    seed.integer(PALETTE.index(code), 0).integer(group, -1).reals(xyz).real(radius).real(weight)
    return seed.integer(priority, 0)


TEMPLATE = [  # code, group, position, radius, weight, priority
    (0x80000001, 0, (0, 0, 0), 1.0, 1.0, 1),
    (0x80000002, 0, (0, 0, 1.8), 0.8, 0.5, 0),
    (0x80000010, 1, (4.1, 0, 0), 1.0, 1.0, 0),
    (0x8000FF00, 2, (2.0, 3.5, 0), 1.5, 1.0, 2),
    (0x80040000, 3, (-2.5, 2.0, 1.0), 1.2, 1.0, 4),
    (0xC0000000, 4, (1.0, 1.0, 3.0), 1.4, 1.0, 0),
]


def pharm_template():
    for verbosity in (0, 1):
        s = Seed().integer(verbosity, 0).pick(1, 0).pick(len(TEMPLATE), 0).pick(0, 0)
        for t in TEMPLATE:
            row(s, *t)
        write('pharm_template', 'template-v%d' % verbosity, s.real(1.25).b)
    bad = [(0x80000002, 5, (0, 0, 0), 1.0, 1.0, 0), (0x80000001, 0, (0, 'nan', 0), 0.0, 1.0, 0)]
    s = Seed().integer(0, 0).pick(1, 0).pick(len(bad), 0).pick(0, 0)
    for t in bad:
        row(s, *t)
    write('pharm_template', 'refused', s.real('nan').b)


MATCH_TEMPLATE = [
    (0x80000001, 0, (0, 0, 0), 1.0, 1.0, 1),
    (0x80000002, 0, (0, 0, 1.8), 0.8, 0.5, 0),
    (0x80000010, 1, (4.1, 0, 0), 1.0, 1.0, 0),
    (0x8000FF00, 2, (2.0, 3.5, 0), 1.5, 1.0, 2),
    (0x80040000, 3, (-2.5, 2.0, 1.0), 1.2, 1.0, 4),
]
MODES = [0, 1, 2, 3, 4, 5, 50, 99, 100, 101, 103, 104, 199, -1, -100]


def pharm_match():
    # The molecule carries the template's centres turned a quarter about z and shifted, plus a decoy.
    molecule = [(c, g, (-y + 0.5, x - 0.25, z + 0.1)) for c, g, (x, y, z), *_ in MATCH_TEMPLATE]
    molecule.append((0x80000100, 4, (8.0, 8.0, 8.0)))
    for verbosity in (0, 2):
        for m in (0, 1, 3, 4, 104):
            for collisions, mirror in ((0, 0), (1, 1)):
                s = Seed().pick(0 if verbosity else 1, 0)
                if verbosity:
                    s.pick(verbosity, 1)
                s.pick(len(MATCH_TEMPLATE), 1)
                for t in MATCH_TEMPLATE:
                    row(s, *t)
                s.pick(2, 1)  # two calls with the same mode: the second reuses the setup
                for call in range(2):
                    s.pick(len(molecule), 0).pick(0, 0)
                    for code, group, xyz in molecule:
                        row(s, code, group, xyz)
                    s.pick(MODES.index(m), 0).pick(collisions, 0).pick(mirror, 0).pick(1, 0).pick(1, 0)
                write('pharm_match', 'v%d-mode%d-c%dm%d' % (verbosity, m, collisions, mirror), s.b)


def alignment():
    pts = [(0, 0, 0), (1.5, 0, 0), (0, 1.2, 0.3), (0.4, -0.7, 1.1), (2.0, 1.0, -0.5)]
    moved = [(y + 0.3, -x - 0.2, z + 0.1) for x, y, z in pts]  # a quarter turn and a shift
    for mode in (1, 2, 3, 4, 5, -3):
        s = Seed().pick(0, 0).pick(len(pts), 0).pick(0, 0).integer(mode, -7).pick(1, 0).byte(0)
        for i, (a, b) in enumerate(zip(pts, moved)):
            s.integer(6 if i else 7, 0).pick(1 if i < 2 else 0, 0).reals(a).reals(b).real(0.0).real(0.0)
        write('alignment', 'records-mode%d' % mode, s.b)
    # Seven centres at the origin and one off it whose moving copy is a subnormal distance away: one
    # pivot of the Newton system is subnormal (doSuperR once took a NaN step there).
    s = Seed().pick(0, 0).pick(8, 0).pick(0, 0).integer(-5, -7).pick(2, 0).byte(0)
    s.integer(76, 0).pick(0, 0).reals([-0.2297210693359375, 0, -0.98046875, 5.4323092248661e-312, 0, 0, 0, 0])
    for i in range(7):
        s.integer(0, 0).pick(0, 0).reals([0] * 8)
    write('alignment', 'regress-subnormal-pivot', s.b)
    s = Seed().pick(1, 0).pick(len(pts), 1).pick(0, 0).integer(3, -2).pick(1, 0).integer(2, -1).integer(1, -1)
    s.pick(0, 0).byte(0).real(0.2)
    for p in pts:
        s.reals(p)
    for p in moved:
        s.reals(p)
    for i in range(len(pts)):
        s.real(1.0).real(1.0).pick(1 if i < 2 else 0, 0)
    write('alignment', 'arrays', s.b)
    s = Seed().pick(2, 0).pick(len(pts), 0).integer(2, 0).integer(2, -1).byte(0)
    for p in pts:
        s.reals(p)
    for p in moved:
        s.reals(p)
    for i in range(len(pts)):
        s.real(1.0).real(1.0).pick(0, 0)
    write('alignment', 'superpose', s.reals([0] * 6).b)
    s = Seed().pick(3, 0).pick(4, 0).pick(0, 0).integer(0, -1).integer(1, -1).integer(2, -1)
    for p in pts[:4]:
        s.reals(p)
    write('alignment', 'transforms', s.reals([0, 1, 0, 1, -1, 0, 0, 2, 0, 0, 1, 3, 1, 2, 3]).b)


def symmetry_cluster():
    # entry, refusing (0 no, 1 one allocation, 2 that and every k-th after it), which (2 bytes), k when
    # refusing is 2, group, seeds (type, three int16 coordinates / 1000), moved atoms (index, axis,
    # offset), two turn angles, the shift.
    def coordinate(s, x):
        s.b += struct.pack('<h', round(x * 1000))
        return s

    cases = [('oh-search', 0, 0, 0, [(1, 2.82, 0, 0), (2, 2.82, 2.82, 0), (1, 2.82, 2.82, 2.82)], 0),
             ('td-exact-refusing', 1, 1, 1, [(1, 1.1, 1.1, 1.1), (2, 2.3, 0.4, 0.9)], 0),
             ('d6h-noisy-search-refusing', 0, 2, 3, [(1, 1.4, 0, 1.7), (2, 2.5, 0.3, 0)], 2),
             ('ih-quiet', 2, 0, 2, [(1, 0, 1, 1.618)], 0),
             ('d3d-axes-refusing', 3, 1, 5, [(3, 1.2, 0.4, 0.8), (1, 0, 0, 1.5)], 1),
             ('c1-search-refusing', 0, 2, 9, [(1, 1.3, 0.2, 0.7), (2, -0.4, 1.9, 0.3), (3, 0.8, -1.1, 2.2)], 0)]
    for k, (name, entry, refusing, group, seeds, moved) in enumerate(cases):
        s = Seed().pick(entry, 0).pick(refusing, 0).byte(37 * k + 11).byte(k)
        if refusing == 2:
            s.pick(9, 2)
        s.pick(group, 0).pick(len(seeds), 1)
        for t, x, y, z in seeds:
            coordinate(coordinate(coordinate(s.pick(t, 1), x), y), z)
        s.pick(moved, 0)
        for m in range(moved):
            s.byte(5 + 7 * m).byte(m % 3).byte(128 + 40)
        s.byte(23).byte(71)
        for v in (0.5, -1.25, 2.0):
            coordinate(s, v)
        write('symmetry_cluster', name, s.b)


def cfd_vocabulary():
    for i, text in enumerate(['HBA_center', 'hphobe_ring|POS', 'co', '0x80000001', 'HBD_CENTER|HBD|RingGroup',
                              'EMPTY', '-12', 'Xx||POS', 'UNUSED_CFD', ' 150', 'anyHPHOBEorAROM']):
        write('cfd_vocabulary', 'text-%02d' % i, text.encode())


def print_entries():
    cases = [(0, 'DEFAULTING TO C1   '), (1, ' Point group '), (2, '  RMS deviation = %10.5f\\n'),
             (3, '             ITYPE = %6d\\n'), (2, '%f and %f'), (3, '100%% done %d')]
    for i, (entry, text) in enumerate(cases):
        s = Seed().pick(entry, 0).real(1.5).raw32(42).byte(0).raw(text)
        write('print_entries', 'entry-%02d' % i, s.b)


if __name__ == '__main__':
    for make in (orbitals, pharm_match, symmetry_search, symmetry_arrays, thermoc, pharm_template, alignment, cfd_vocabulary,
                 print_entries, symmetry_cluster):
        make()
