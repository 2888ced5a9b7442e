// A Socket.IO 0.9 client as its authors wrote it, for the game server's tests.
// usage: node peer.js PORT
// It prints what happens: "connect", "message DATA", "disconnect", "reconnect". A line "send DATA" on its input sends
// a message, and "quit" ends it.
const io = require('socket.io-client');
const readline = require('readline');

const [port] = process.argv.slice(2);
const socket = io.connect(`http://127.0.0.1:${port}`, {
    'transports': ['websocket'],
    'force new connection': true,
    'reconnection delay': 100,
    'reconnection limit': 500,
    'max reconnection attempts': 100,
});

const say = line => process.stdout.write(line + '\n');
socket.on('connect', () => say('connect'));
socket.on('message', data => say(`message ${data}`));
socket.on('disconnect', () => say('disconnect'));
socket.on('reconnect', () => say('reconnect'));
socket.on('error', error => say(`error ${error}`));

readline.createInterface({ input: process.stdin }).on('line', line => {
    if (line.startsWith('send ')) {
        socket.send(line.slice(5));
    } else if (line == 'quit') {
        process.exit(0);
    }
});
