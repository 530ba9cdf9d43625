// Times the step-by-step peer on the problems of problems.txt: median in-process time per
// problem (simplification or equation solving), in microseconds, one JSON object per line.
const fs = require('fs');
const path = require('path');
const mathsteps = require(path.join(__dirname, '.peer/node_modules/mathsteps'));

// Our notation to the peer's: // is a fraction bar, a b//c a mixed number, nroot(a) a root.
function toPeer(text) {
  let t = text.replace(/(\d+) (\d+)\/\/(\d+)/g, '($1+$2/$3)').replace(/\/\//g, '/');
  t = t.replace(/(\d+)root\(([^)]*)\)/g, 'nthRoot($2, $1)');
  if (/sin|cos|!/.test(t)) return null;  // no functions or factorials there
  return t;
}

for (const line of fs.readFileSync(path.join(__dirname, 'problems.txt'), 'utf8').split('\n')) {
  if (!line || line.startsWith('#') || !line.includes('\t')) continue;
  const [kind, text] = line.split('\t');
  const peer = toPeer(text);
  let result = { kind, text, peer, us: null, steps: null };
  if (peer) {
    try {
      const run = () => (peer.includes('=') ? mathsteps.solveEquation(peer) : mathsteps.simplifyExpression(peer));
      result.steps = run().length;
      for (let i = 0; i < 5; ++i) run();  // warmed up: its compiler has seen the problem
      const times = [];
      for (let i = 0; i < 15; ++i) {
        const t0 = process.hrtime.bigint();
        run();
        times.push(Number(process.hrtime.bigint() - t0) / 1000);
      }
      times.sort((a, b) => a - b);
      result.us = times[7];
    } catch (e) {
      result.error = String(e.message || e);
    }
  }
  console.log(JSON.stringify(result));
}
