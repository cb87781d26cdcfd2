// The pages the CPU benchmark sets the program beside. Each changes once a
// second, like a running focus: a text alone; a text and one 340 px bar
// whose width glides over 1 s; and the program's own page, captured during a
// focus, with its clock, its bar and the hunted mouse driven by plain script
// (the canvases stay blank: a capture does not carry their bitmaps).
const focusSeconds = 25 * 60;

function page(head, body, script) {
  return `<!doctype html><html lang="en"><head><meta charset="UTF-8"><title>Yardstick</title>${head}</head>
<body>${body}<script>${script}</script></body></html>`;
}

const clockScript = `
let left = 24 * 60 + 59;
const clock = () => String(Math.floor(left / 60)).padStart(2, '0') + ':' + String(left % 60).padStart(2, '0');
setInterval(() => { left--; tick(); }, 1000);`;

export function textOnlyPage() {
  return page(
    '<style>body { background: #10221a; color: #b9f6c8; font: 34px monospace; }</style>',
    '<div id="clock">25:00</div>',
    `${clockScript}
function tick() { document.getElementById('clock').textContent = clock(); }`,
  );
}

export function oneGlidePage() {
  return page(
    `<style>
body { background: #10221a; color: #b9f6c8; font: 34px monospace; }
#track { width: 340px; height: 8px; background: #b9f6c826; }
#bar { width: 0; height: 100%; background: #b9f6c8; transition: width 1s linear; }
</style>`,
    '<div id="clock">25:00</div><div id="track"><div id="bar"></div></div>',
    `${clockScript}
function tick() {
  document.getElementById('clock').textContent = clock();
  document.getElementById('bar').style.width = (100 * (${focusSeconds} - left) / ${focusSeconds}) + '%';
}`,
  );
}

// `root` is the inner HTML of the program's #root, `css` its stylesheet with
// the font's address made absolute, and `clock` the clock text it showed.
export function replicaPage(root, css, clock) {
  const [minutes, seconds] = clock.split(':').map(Number);
  return page(
    `<style>${css}</style>`,
    `<div id="root">${root}</div>`,
    `${clockScript}
left = ${minutes * 60 + seconds};
function tick() {
  document.querySelector('.timer-display').textContent = clock();
  document.querySelector('.progress-fill').style.width = (100 * (${focusSeconds} - left) / ${focusSeconds}) + '%';
}
const mouse = document.querySelector('.mouse-wrap');
if (mouse) {
  setInterval(() => {
    mouse.style.left = (90 + 70 * Math.random()) + 'px';
    mouse.style.top = (10 + 40 * Math.random()) + 'px';
  }, 1100);
}`,
  );
}
