// The installed Chromium, headless, on the web page served from a folder by Python's static server
// on the loopback interface: for the page's tests, its benchmark and its screenshot.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch (error) {
  throw new Error(`puppeteer-core is not installed (make test runs npm ci in the project's folder): ${error.message}`);
}

export const WIDTH = 240, HEIGHT = 160;

// The console buttons' keyboard keys on the page.
export const KEYBOARD = {
  UP: 'ArrowUp', DOWN: 'ArrowDown', LEFT: 'ArrowLeft', RIGHT: 'ArrowRight',
  A: 'x', B: 'z', START: 'Enter', SELECT: 'Backspace', L: 'a', R: 's',
};

// "UP*12,A" as button names, one a press.
export function expandKeys(keys) {
  const presses = [];
  for (const step of keys ? keys.split(',') : []) {
    const [name, count] = step.split('*');
    for (let i = 0; i < Number(count || 1); i++) presses.push(name);
  }
  return presses;
}

export function findChromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir || '.', name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('Chromium is not installed (Debian package chromium)');
}

// Serves `dir` on 127.0.0.1 at a port the system picks.
export function startServer(dir) {
  if (!fs.existsSync(path.join(dir, 'index.html'))) throw new Error(`no page in ${dir} (run make web)`);
  const server = spawn('/usr/bin/python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', dir, '0'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const stop = () => server.kill();
  process.on('exit', stop);
  return new Promise((resolve, reject) => {
    let out = '';
    server.on('exit', (code) => reject(new Error(`the static server ended (${code}): ${out}`)));
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const port = /port (\d+)/.exec(out);
      if (port) resolve({ url: `http://127.0.0.1:${port[1]}/`, stop });
    });
  });
}

export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvane-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, userDataDir: profile, args,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Waits until the game has taken `presses` presses in all and is waiting for the next.
export async function settled(page, presses) {
  await page.waitForFunction((n) => window.tolvane.waiting && window.tolvane.presses === n, { timeout: 10000 }, presses);
}

// The page's picture as RGBA bytes.
export async function pageFrame(page) {
  const text = await page.evaluate(() => {
    const bytes = window.tolvane.frame();
    let binary = '';
    for (let i = 0; i < bytes.length; i += 8192) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(binary);
  });
  return Buffer.from(text, 'base64');
}
