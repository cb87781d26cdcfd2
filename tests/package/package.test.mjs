// The Debian package on this machine: installed with apt-get, run from
// /usr/bin, holding exactly its files, and gone without a trace once removed.
// It changes the machine, so it runs only as root (as CI does) or with
// password-less sudo, and always removes what it installed.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, execFileSync, spawn } from 'node:child_process';
import { existsSync, readdirSync, statSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';

import * as h from '../window/window_harness.mjs';

const packageName = 'quillby';
const version = '0.1.0';
const appId = 'app.quillby.Quillby';
const expectedFiles = [
  '/usr/bin/quillby',
  `/usr/share/applications/${appId}.desktop`,
  ...[16, 32, 48, 64, 128, 256].map((size) => `/usr/share/icons/hicolor/${size}x${size}/apps/${appId}.png`),
  '/usr/share/doc/quillby/copyright',
  '/usr/share/man/man1/quillby.1.gz',
  `/usr/share/metainfo/${appId}.metainfo.xml`,
].sort();

function findDeb() {
  const dir = h.binDir;
  const name = existsSync(dir) ? readdirSync(dir).find((f) => /^quillby_.*\.deb$/.test(f)) : undefined;
  return name ? join(dir, name) : null;
}

function sh(command, args, { env = process.env, cwd, timeout = 300000 } = {}) {
  return new Promise((resolveRun) => {
    execFile(command, args, { env, cwd, timeout, maxBuffer: 16 << 20 }, (error, stdout, stderr) => {
      resolveRun({ code: error ? (error.code ?? 1) : 0, stdout, stderr });
    });
  });
}

const asRoot = process.getuid() === 0 ? [] : ['sudo', '-n'];
function privileged(command, args, options) {
  const full = [...asRoot, command, ...args];
  return sh(full[0], full.slice(1), options);
}

async function whyNot() {
  if (!findDeb()) return null;  // a missing package is a failure, found below
  if (asRoot.length && (await sh('sudo', ['-n', 'true'])).code !== 0) {
    return 'installing a package needs root or password-less sudo';
  }
  return null;
}

// dpkg's status words, or "not-installed" when dpkg has never heard of it.
async function installedStatus() {
  const status = await sh('dpkg-query', ['-W', '-f=${Status}', packageName]);
  return status.code === 0 && status.stdout.trim() ? status.stdout.trim() : 'not-installed';
}

const isAbsent = (status) => /not-installed|config-files/.test(status);

const aptOptions = ['-y', '-q', '-o', 'DPkg::Lock::Timeout=300', '--no-install-recommends'];
const aptEnv = { ...process.env, DEBIAN_FRONTEND: 'noninteractive' };

describe('Debian package', { skip: (await whyNot()) ?? false, timeout: 600000 }, () => {
  let deb;
  let installedByUs = false;
  let dirsBefore;
  let display;
  const homes = [];

  // An interrupted run still takes the package off the machine.
  const purgeNow = (signal) => {
    if (installedByUs) {
      const full = [...asRoot, 'apt-get', 'purge', ...aptOptions, packageName];
      try {
        execFileSync(full[0], full.slice(1), { env: aptEnv, stdio: 'ignore' });
      } catch {
        // Nothing more can be done on the way out.
      }
    }
    process.exit(signal === 'SIGINT' ? 130 : 143);
  };

  before(async () => {
    for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.once(signal, () => purgeNow(signal));
    deb = findDeb();
    assert.ok(deb, `no quillby_*.deb in ${h.binDir}; build it with "make deb"`);
    // A package already there belongs to someone; the test would remove it.
    assert.ok(isAbsent(await installedStatus()),
      'quillby is already installed on this machine; remove it before running this test');
  });

  after(async () => {
    await display?.stop();
    for (const home of homes) home.remove();
    if (installedByUs && !isAbsent(await installedStatus())) {
      await privileged('apt-get', ['purge', ...aptOptions, packageName], { env: aptEnv });
    }
  });

  test('installs with apt-get, runs from /usr/bin, holds exactly its files and leaves nothing when removed', async () => {
    const listing = await sh('dpkg-deb', ['--contents', deb]);
    const dirsInPackage = listing.stdout.split('\n')
      .filter((line) => line.startsWith('d'))
      .map((line) => line.slice(line.indexOf('./') + 1).replace(/\/$/, ''))
      .filter((dir) => dir !== '');
    dirsBefore = new Set(dirsInPackage.filter((dir) => existsSync(dir)));

    installedByUs = true;
    const install = await privileged('apt-get', ['install', ...aptOptions, `./${basename(deb)}`], {
      cwd: dirname(deb), env: aptEnv,
    });
    assert.equal(install.code, 0, install.stdout + install.stderr);
    assert.equal(await installedStatus(), 'install ok installed');
    const fields = (await sh('dpkg-query', ['-W', '-f=${Version} ${Depends}', packageName])).stdout;
    assert.ok(fields.startsWith(`${version} `), fields);
    assert.match(fields, /libwebkit2gtk-4\.1-0/);

    // Exactly the expected files, and nothing but folders besides.
    const listed = (await sh('dpkg', ['-L', packageName])).stdout.split('\n').filter((p) => p && p !== '/.');
    const files = listed.filter((p) => !(existsSync(p) && statSync(p).isDirectory())).sort();
    assert.deepEqual(files, expectedFiles);
    assert.deepEqual(files.filter((p) => !existsSync(p)), [], 'every file is in place');

    // The desktop entry and the metainfo are valid where they are installed.
    const desktop = await sh('desktop-file-validate', [`/usr/share/applications/${appId}.desktop`]);
    assert.equal(desktop.code, 0, desktop.stdout + desktop.stderr);
    const metainfo = await sh('appstreamcli', ['validate', '--no-net', `/usr/share/metainfo/${appId}.metainfo.xml`]);
    assert.equal(metainfo.code, 0, metainfo.stdout + metainfo.stderr);

    // The copyright file is in Debian's machine-readable format, and the
    // package's description names what SETTINGS and the records offer.
    const copyright = await sh('python3', [join(h.repoRoot, 'tests', 'package', 'check_copyright.py'),
      '/usr/share/doc/quillby/copyright']);
    assert.equal(copyright.code, 0, copyright.stdout + copyright.stderr);
    const description = (await sh('dpkg-query', ['-W', '-f=${Description}', packageName])).stdout;
    for (const words of ['SETTINGS', 'muted', 'start the next focus by itself', 'screen is locked', '.previous',
      '.earlier']) {
      assert.ok(description.includes(words), `the description names ${words}: ${description}`);
    }

    const versionRun = await sh('/usr/bin/quillby', ['--version']);
    assert.deepEqual([versionRun.code, versionRun.stdout, versionRun.stderr], [0, `quillby ${version}\n`, '']);

    // The installed program opens its window.
    display = await h.startDisplay();
    const home = h.makeHome();
    homes.push(home);
    const env = h.appEnv(display, home);
    const app = spawn('/usr/bin/quillby', [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    app.stderr.on('data', (chunk) => {
      stderr += chunk;
    });
    try {
      // Polled, since a search that meets a window GTK has just destroyed
      // fails with BadWindow instead of waiting on.
      const found = await h.windowNamed(env, 'Quillby', { pid: app.pid });
      const name = (await h.run('xprop', ['-id', found, '_NET_WM_NAME', 'WM_CLASS'], env)).stdout;
      assert.match(name, /_NET_WM_NAME\(UTF8_STRING\) = "Quillby"/);
      assert.match(name, /WM_CLASS\(STRING\) = "quillby", "Quillby"/);
    } finally {
      await h.stopProcess(app);
    }
    assert.deepEqual({ code: app.exitCode, signal: app.signalCode, stderr }, { code: 0, signal: null, stderr: '' });

    // Removed, it leaves none of its files and none of the folders it made.
    const purge = await privileged('apt-get', ['purge', ...aptOptions, packageName], { env: aptEnv });
    assert.equal(purge.code, 0, purge.stdout + purge.stderr);
    installedByUs = false;
    assert.match(await installedStatus(), /not-installed/);
    const left = [...expectedFiles, ...dirsInPackage.filter((dir) => !dirsBefore.has(dir))].filter((p) => existsSync(p));
    assert.deepEqual(left, []);
  });
});
