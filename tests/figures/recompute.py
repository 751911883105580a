#!/usr/bin/env python3
"""The first months of the courses in tests/figures/courses worked out again
from the game's rules and the byte layout of its record, with none of the
game's code: velmora-batch plays 0, 1, 2, ... months and each month's money,
costs, stocks and demand are recomputed from the record before it and compared
with the record after it.
  tests/figures/recompute.py BATCH DATA_DIR [MONTHS]"""
import math, os, shutil, struct, subprocess, sys, tempfile
B = sys.argv[1]; DATA = sys.argv[2]
MONTHS = int(sys.argv[3]) if len(sys.argv) > 3 else 4
def d(r, off): return struct.unpack_from('<d', r, off)[0]
def i16(r, off): return struct.unpack_from('<h', r, off)[0]
def ser(r, s, m): return i16(r, 0x330 + 146 * s + 2 * m)
def env(r, k): return d(r, 0x19EE + 8 * k)
def arr(r, off, n): return [d(r, off + 8 * j) for j in range(n)]
def arr16(r, off, n): return [i16(r, off + 2 * j) for j in range(n)]
def trunc(x): return math.trunc(x)

def records(envf, strategy, counter, discard, upto):
    out = []
    for n in range(upto + 1):
        w = os.path.join(WORK, str(n)); os.makedirs(w)
        shutil.copy(f'{DATA}/kvdata.rnd', w)
        open(f'{w}/rnd.rnd', 'wb').write(struct.pack('<hh', counter, discard))
        subprocess.run([B, '--dir', w, '--env', f'{DATA}/{envf}', '--strategy', strategy,
                        '--months', str(n), '--out', f'{w}/r.rec'], check=True, stdout=subprocess.DEVNULL)
        out.append(open(f'{w}/r.rec', 'rb').read())
    return out

checked = []; failed = []
def check(name, got, want, tol=1e-6):
    ok = abs(got - want) <= tol + 1e-9 * abs(want)
    (checked if ok else failed).append(f'{name}: record {got!r} computed {want!r}')

def month(before, after, strategy):
    m = i16(after, 0x215C) - 1
    tag = f'm{m}'
    price, sold = ser(after, 14, m), ser(after, 16, m)
    prime, wage = ser(after, 2, m), ser(after, 5, m)
    mat = [ser(after, 6 + i, m) for i in range(4)]
    rev = price * sold
    check(f'{tag} revenue', d(after, 0xA8), rev)
    check(f'{tag} revenue K', ser(after, 10, m), trunc(rev / 1000), 0)
    rep = d(after, 0x68)
    cash0 = d(before, 0x1976) - rep  # the working cash the month books (repayment taken)
    ii = prime / 10000 * cash0 / 12 * 0.9 if cash0 > 0 else 0
    check(f'{tag} interestIncome (90% of prime[m])', d(after, 0x70), ii)
    po, pc = d(after, 0x1E0), d(after, 0x2F8)
    dep = (po + pc) * d(after, 0x0) * 0.01388
    check(f'{tag} depreciation', d(after, 0xB0), dep)
    rate = d(after, 0x28)
    comm = rev * rate if env(after, 36) == 0 else 0
    check(f'{tag} commissions', d(after, 0x100), comm)
    pov = ((1 - d(after, 0x2394)) * pc + po) * d(after, 0x20) + env(after, 61) + d(after, 0x130)
    check(f'{tag} plantOverhead', d(after, 0x18), pov)
    hours = [d(after, 0x300), d(after, 0x238), d(after, 0x240)]
    cap = arr(after, 0x260, 3); ot = arr(after, 0x1E8, 3)
    actual = arr16(after, 0x212F, 7)
    W = O = I = 0
    for k in range(3):
        h = wage * hours[k] / 100; N = cap[k] * po
        W += actual[k] * h
        if trunc(ot[k]) != 0 and actual[k] > N: O += (actual[k] - N) * h * 0.5
        if actual[k] < N / 2: I += (N / 2 - actual[k]) * h
    rd, qu, te = arr(after, 0x310, 3)
    search, holding, sal = d(after, 0x140), d(after, 0x2F0), d(after, 0x30)
    wages = rd + qu + te + search + holding + O + I + W + sal
    check(f'{tag} wagesPaid', d(after, 0x38), wages)
    check(f'{tag} idleCost', d(after, 0xF0), I); check(f'{tag} overtimeCost', d(after, 0xF8), O)
    # collections from the buckets as the month found them, aged one month
    ra = arr(before, 0x1DE4, 4)
    r = (ser(after, 0, m) - 1000) / 1500 + 0.3
    disc = d(after, 0x40)
    if disc == d(after, 0x23A4): r *= 1.12
    elif disc == d(after, 0x23AC): r *= 1.3
    G = ra[2] + (r + 0.1) * ra[1] + r * ra[0]
    check(f'{tag} collections', d(after, 0x50), (1 - disc) * G)
    days, pen = d(after, 0x80), d(after, 0x239C)
    paid = []
    penalties = 0
    for off in (0x1E04, 0x1E24):
        a = arr(before, off, 4)  # entry j becomes j+1 this month
        p = a[2] * (1 + 2 * pen); penalties += a[2] * 2 * pen
        if days != 90: p += a[1] * (1 + pen); penalties += a[1] * pen
        if days == 30: p += a[0]
        paid.append(p)
    check(f'{tag} materialsPaid', d(after, 0x88), paid[0])
    check(f'{tag} advertisingPaid', d(after, 0x90), paid[1])
    check(f'{tag} latePenalties', d(after, 0x98), penalties)
    loans0 = d(before, 0x197E) - rep
    intr = prime / 10000 / 12 * loans0 * 1.15
    if i16(after, 0x1D4A) == 0:  # no overdraft fee on top
        check(f'{tag} interestAndFees (prime[m], +15%)', d(after, 0xD0), intr)
        check(f'{tag} interest K', ser(after, 25, m), trunc(intr / 1000), 0)
    uc = sum(mat) + wage / 100 * sum(hours)
    check(f'{tag} unitCost', d(after, 0x1E54), uc)
    check(f'{tag} directCost', d(after, 0x2D0), sold * uc)
    # closing cash before the bank covers a deficit
    c = cash0 + ii - comm - (sal + pov + rd - d(after, 0x130)) - (holding + qu + te + search) \
        - (d(after, 0x150) + d(after, 0x158)) - (O + I + W) + (1 - disc) * G - paid[0] - paid[1] \
        - prime / 10000 / 12 * loans0 * 1.15
    nl = d(after, 0xA0)
    check(f'{tag} closing cash', d(after, 0x8), c + nl if c < 0 else c)
    # stocks, scrap, holding, balance sheet, credit and profit
    y = arr(after, 0x248, 3)
    ucs = [d(after, 0x1E54), d(after, 0x1E5C), d(after, 0x1E64)]
    check(f'{tag} unitCostSemiA', ucs[1], mat[0] + mat[1] + wage / 100 * hours[1])
    check(f'{tag} unitCostSemiB', ucs[2], mat[2] + mat[3] + wage / 100 * hours[2])
    scrap = sum(actual[k] * (1 - y[k]) * ucs[k] for k in range(3))
    check(f'{tag} scrapCost', d(after, 0x2E0), scrap)
    def W(r):
        st = arr(r, 0x278, 7)
        return sum(mat[i] * st[3 + i] for i in range(4)) + ucs[0] * st[0] + ucs[1] * st[1] + ucs[2] * st[2]
    R = W(before) - d(before, 0x2E8) if m > 1 else 0
    inv = W(after) - R
    check(f'{tag} inventoryValue (this month\'s costs)', d(after, 0x2E8), inv)
    check(f'{tag} holdingCost', d(after, 0x2F0), inv * d(after, 0x2D8))
    ra2 = arr(after, 0x1DE4, 4)
    check(f'{tag} receivables', d(after, 0xC8), ra2[0] + ra2[1] + ra2[2])
    mb, ab = arr(after, 0x1E04, 4), arr(after, 0x1E24, 4)
    check(f'{tag} payables', d(after, 0xD8), sum(mb[:3]) + sum(ab[:3]))
    fa = d(after, 0xB8)
    check(f'{tag} fixed assets', fa, d(before, 0x19A6) - dep)
    E = c + inv + d(after, 0xC8) + fa - (loans0 + d(after, 0xD8))
    check(f'{tag} creditLimit', d(after, 0x78), E * env(after, 57) if E > 0 else 0)
    U = max(0.0, d(after, 0x78) - loans0)
    if c >= 0: want_nl = 0
    elif U >= -c: want_nl = -c
    else: want_nl = None
    if want_nl is not None: check(f'{tag} newLoans', d(after, 0xA0), want_nl)
    T = sum(d(after, o) for o in (0x2F0, 0x2E0, 0x310, 0x318, 0x320, 0xB0, 0x18, 0xD0, 0x48, 0x98,
                                   0xF0, 0xF8, 0xC0, 0x100, 0x30, 0x140, 0x150, 0x158))
    np_ = rev - sold * uc - T + d(after, 0x70)
    check(f'{tag} netProfit', d(after, 0x108), np_)
    re_ = d(after, 0x8) + inv + d(after, 0xC8) + fa - d(after, 0xE8) - d(after, 0x60) - d(after, 0xD8)
    check(f'{tag} retainedEarnings', d(after, 0x120), re_)
    check(f'{tag} retained earnings move by the profit', re_ - d(before, 0x120), np_, 1e-3)
    # demand: premium factor truncated, the index from its terms, orders truncated
    p, cp = price, ser(after, 4, m)
    dd = trunc(p * 100 / cp - 100)
    v = 1 if dd < 10 else (0 if dd > 60 else max(0, (118 - 2 * dd) / 100))
    pf = arr(after, 0x1D28, 4)
    check(f'{tag} premium factor (p {p} c {cp}, {p*100/cp-100:.3f} % -> {dd})', pf[0], v)
    n, dl = env(after, 15), env(after, 16)
    ur = arr16(after, 0x1D4C, 12)
    check(f'{tag} uniqueness rating over its window', ser(after, 32, m),
          trunc(sum(ur[trunc(dl):trunc(dl + n)]) / n), 0)
    n, dl = env(after, 11), env(after, 12)
    sr = arr16(after, 0x1D64, 12)
    check(f'{tag} satisfaction rating over its window', ser(after, 33, m),
          trunc(sum(sr[trunc(dl):trunc(dl + n)]) / n), 0)
    t = [d(after, o) for o in (0x1BF6, 0x1BFE, 0x1C06, 0x1C0E, 0x1C16, 0x1C1E, 0x1C26, 0x1C2E)]
    a, sat, uni, ppt, pt, br, rs, pr = t
    idx = (a + uni + sat + ppt + br + rs + pr) * (pf[0] + pf[1] + pf[2]) / 3 + pt
    check(f'{tag} demandIndex', d(after, 0x1C36), idx, 1e-12)
    check(f'{tag} orders', d(after, 0x2B0), trunc(ser(after, 3, m) * idx), 0)
    check(f'{tag} market share', ser(after, 17, m), trunc(d(after, 0x2B0) * 10000 / ser(after, 3, m)), 0)

WORK = tempfile.mkdtemp()
try:
    table = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'courses')
    for line in open(table):
        if not line.strip() or line.startswith('#'): continue
        name, envf, strat, cnt, dis = line.split()
        shutil.rmtree(WORK); os.makedirs(WORK)
        recs = records(envf, strat, int(cnt), int(dis), MONTHS)
        print(f'== {name}: months {i16(recs[0], 0x215C)}..{i16(recs[-1], 0x215C) - 1}')
        for b, a in zip(recs, recs[1:]): month(b, a, strat)
finally:
    shutil.rmtree(WORK, ignore_errors=True)
for c in checked: print('ok  ', c)
for f in failed: print('FAIL', f)
print(f'recompute.py: {len(checked)} figures agree, {len(failed)} differ')
sys.exit(1 if failed else 0)
