// The page's side of the preferences store, its MAC and the in-page backend's accounts.
// Stored bytes are kept one per UTF-16 unit (0-255), so the text is the desktop's file.
import { hmac } from '@noble/hashes/hmac.js';
import { sha256 } from '@noble/hashes/sha2.js';
import { blake2b } from '@noble/hashes/blake2.js';

export function bytesToText(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  return s;
}

export function textToBytes(s) {
  const bytes = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i) & 255;
  return bytes;
}

export const storage = {
  // The stored text, or null when absent or when the browser refuses to read.
  read(key) {
    try { return localStorage.getItem(key); } catch (e) { return null; }
  },
  // Keeps the replaced copy under `backup`; 1 when stored, 0 when refused (quota, switched off).
  write(heap, primary, backup, ptr, size) {
    const text = bytesToText(heap.subarray(ptr, ptr + size));
    try {
      const old = localStorage.getItem(primary);
      if (old !== null) localStorage.setItem(backup, old);
      localStorage.setItem(primary, text);
      return 1;
    } catch (e) {
      return 0; // setItem leaves the key as it was when it throws
    }
  },
  // One key alone, with no backup: 1 when stored, 0 when refused.
  put(heap, key, ptr, size) {
    try {
      localStorage.setItem(key, bytesToText(heap.subarray(ptr, ptr + size)));
      return 1;
    } catch (e) {
      return 0;
    }
  },
  remove(key) {
    try { localStorage.removeItem(key); } catch (e) { /* switched off: nothing to remove */ }
  },
  // The keys that start with `prefix`, without it, one a line.
  names(prefix) {
    const found = [];
    try {
      for (let i = 0; i < localStorage.length; i++) {
        const key = localStorage.key(i);
        if (key !== null && key.startsWith(prefix)) found.push(key.slice(prefix.length));
      }
    } catch (e) { /* switched off: none */ }
    return found.join('\n');
  },
};

// HMAC-SHA-256 keyed by the 32-byte BLAKE2b hash of the key text, as on the desktop.
const keys = [];
export const mac = {
  deriveKey(keyBytes) { return blake2b(keyBytes, { dkLen: 32 }); },
  tagHex(key, data) {
    const tag = hmac(sha256, key, data);
    let hex = '';
    for (const byte of tag) hex += (byte < 16 ? '0' : '') + byte.toString(16);
    return hex;
  },
  open(heap, ptr, size) {
    keys.push(this.deriveKey(heap.slice(ptr, ptr + size)));
    return keys.length - 1;
  },
  close(handle) { if (keys[handle]) { keys[handle].fill(0); keys[handle] = null; } },
  tag(heap, handle, ptr, size, out) {
    const hex = this.tagHex(keys[handle], heap.subarray(ptr, ptr + size));
    for (let i = 0; i < 64; i++) heap[out + i] = hex.charCodeAt(i);
  },
};

const ACCOUNTS = 'eggtower.backend.accounts';
export const backend = {
  // Whether the account exists, creating it when asked to.
  account(id, create) {
    let accounts = [];
    try { accounts = JSON.parse(localStorage.getItem(ACCOUNTS) || '[]'); } catch (e) { accounts = []; }
    if (!Array.isArray(accounts)) accounts = [];
    if (accounts.includes(id)) return 1;
    if (!create) return 0;
    accounts.push(id);
    try { localStorage.setItem(ACCOUNTS, JSON.stringify(accounts)); } catch (e) { /* lasts for this visit */ }
    return 1;
  },
};
