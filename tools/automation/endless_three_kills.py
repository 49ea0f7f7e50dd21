#!/usr/bin/env python3
"""Writes tests/scripts/endless_three_kills.json: a player who walks in, attacks in a steady rhythm and
drinks the medicine every 8 s, until three minions of "EndlessModeScene" have died. Runs the game
headless stage by stage: after each kill the rhythm restarts (walking back toward the spawner when
the fight has drifted away from it). Run it again when the fight itself changes:
    python3 tools/automation/endless_three_kills.py build/dev/shaqi
"""
import json, os, shutil, subprocess, sys, tempfile
PAT=[(0,"d",0.15),(0.2,"j",0.03),(0.4,"j",0.03)]; PLEN=0.6; MED=8.0
BIN = sys.argv[1] if len(sys.argv) > 1 else "build/dev/shaqi"
OUT = sys.argv[2] if len(sys.argv) > 2 else "tests/scripts/endless_three_kills.json"
WORK = tempfile.mkdtemp()
def pattern(t0, t1):
    ev=[]; t=t0
    while t<t1:
        for dt,k,h in PAT:
            if t+dt+h < t1: ev += [(round(t+dt,3),k,True),(round(t+dt+h,3),k,False)]
        t+=PLEN
    return ev
def meds(t0,t1):
    ev=[]; t=t0
    while t<t1:
        ev += [(round(t,3),"r",True),(round(t+0.05,3),"r",False)]; t+=MED
    return ev
def write(ev, path):
    ev=sorted(set(ev),key=lambda e:(e[0], not e[2], e[1]))
    json.dump({"events":[{"t":a,"key":k,"down":d} for a,k,d in ev]},open(path,'w'))
def run(ev, secs):
    write(ev,os.path.join(WORK, 's.json'))
    subprocess.run([BIN,"--headless","--scene","EndlessModeScene","--seconds",str(secs),"--input",os.path.join(WORK, "s.json"),"--trace",os.path.join(WORK, "s.jsonl"),"--trace-every","4"],stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL)
    rows=[]
    for l in open(os.path.join(WORK, 's.jsonl')):
        j=json.loads(l); p=j.get('player') or {}
        rows.append((j['frame'], (j.get('endless') or {}).get('level'), p.get('x'), p.get('hp'), [m['maxHp'] for m in j.get('minions') or []]))
    return rows
fixed=[]
start=0.5
for k in (1,2,3):
    ev = fixed + pattern(start, start+70) + meds(start+2, start+70)
    rows=run(ev, start+70)
    hit=[r for r in rows if r[1] is not None and r[1]>=k]
    if not hit:
        print("stage",k,"failed; end",rows[-1]); sys.exit(1)
    f,lv,x,hp,mx=hit[0]; tk=f/120.0
    print("kill",k,"at",tk,"player x",x,"hp",hp,mx, flush=True)
    keep=[e for e in ev if e[0] < tk]
    held={}
    for a,kk,d in sorted(keep): held[kk]=d
    keep += [(round(tk,3),kk,False) for kk,d in held.items() if d]
    D=max(0.0,(x-40)/55.0) if x is not None else 0
    if D>0: keep += [(round(tk+0.1,3),"a",True),(round(tk+0.1+D,3),"a",False)]
    fixed=keep; start=round(tk+0.3+D,3)
ev = sorted(set(fixed), key=lambda e: (e[0], not e[2], e[1]))
lines = [json.dumps({"t": a, "key": k, "down": d}, separators=(', ', ': ')) for a, k, d in ev]
with open(OUT, 'w') as f:
    f.write('{"events": [\n  ' + ',\n  '.join(lines) + '\n]}\n')
shutil.rmtree(WORK, ignore_errors=True)
print("written", OUT, "- the third kill at", round(tk, 2), "s")
