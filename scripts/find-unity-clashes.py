#!/usr/bin/env python3
# Lists the test files of one target that define, at file scope in an anonymous namespace, a name that
# another test file of the target defines too: in a unity batch the two would clash, so the target
# compiles them alone. Usage: scripts/find-unity-clashes.py <sources root> <CMakeLists folder> [v]
import re,sys,glob,collections,os
root=sys.argv[1]; base=sys.argv[2]; verbose=len(sys.argv)>3
files=sorted(f for f in glob.glob(root+'/**/*.cpp',recursive=True) if '/tests/' in f)
defs=collections.defaultdict(dict)
fn=re.compile(r'^(?:static\s+|constexpr\s+|const\s+|inline\s+)*[\w:<>,\*&]+(?:<[^;]*>)?[\s\*&]+(\w+)\s*(\(|=|\{|\[)')
typ=re.compile(r'^(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)\s*(?:final\s*)?[:{]')
alias=re.compile(r'^using\s+(\w+)\s*=\s*(.*);')
ns_open=re.compile(r'^namespace\s*([\w:]*)\s*\{')
skipkw={'return','namespace','if','for','while','main','operator'}
for f in files:
    stack=[]
    for line in open(f,errors='ignore'):
        s=line.rstrip()
        m=ns_open.match(s)
        if m: stack.append(m.group(1) or '<anon>'); continue
        if re.match(r'^\}\s*//\s*namespace',s) or s=='}' and stack:
            if stack and re.match(r'^\}\s*//\s*namespace',s): stack.pop()
            continue
        if not s or s[0] in ' \t}#/': continue
        if s.startswith(('TEST','INSTANTIATE','using namespace','MATCHER')): continue
        scope='::'.join(stack)
        if '<anon>' not in stack and not s.startswith('static'): continue
        m=alias.match(s)
        if m: defs[(scope,m.group(1))].setdefault(f,'alias:'+m.group(2).replace(' ','')); continue
        m=typ.match(s)
        if m: defs[(scope,m.group(1))].setdefault(f,'def'); continue
        m=fn.match(s)
        if m and m.group(1) not in skipkw and '::' not in s.split('(')[0].split()[-1]:
            defs[(scope,m.group(1))].setdefault(f,'def')
excl=set()
for key,fs in defs.items():
    if len(fs)<2: continue
    kinds=set(fs.values())
    if len(kinds)==1 and next(iter(kinds)).startswith('alias:'): continue
    ordered=sorted(fs)
    if verbose: print(key, [os.path.basename(x) for x in ordered])
    for f in ordered[1:]: excl.add(f)
for f in sorted(excl): print(os.path.relpath(f,base))
