// A game server's outside, for the transport's tests: Socket.IO as its authors wrote it, and the HTTP endpoint.
// usage: node server.js PORT [KEY_AND_CERTIFICATE]
// It prints what it receives. GET /script?... queues the answer to the next request, and /push?frame=HEX pushes.
process.EventEmitter = require('events'); // Socket.IO 0.9 looks for it where Node.js once had it.
const fs = require('fs');

const SUBSCRIBE = 226;
const [port, pemFile] = process.argv.slice(2);
const script = [];

/** The request's header marked as a reply, no extras, success, and the result. */
function replyTo(frame, resultHex = '00') {
    const header = Buffer.from(frame.subarray(0, 10));
    header[1] |= 0x80;
    return Buffer.concat([header, Buffer.from('0000' + resultHex, 'hex')]);
}

/** What follows the id in the answer to a heartbeat, in its first version. */
function channelList(channels) {
    const names = [...channels].map(name => String.fromCharCode(name.length) + name);
    return Buffer.from(String.fromCharCode(1, names.length, 0, 0, 0) + names.join('')).toString('hex');
}

function answerPost(request, response, frame) {
    const { status = 200, result, cookie, cut } = script.shift() ?? {};
    const body = status == 200 ? replyTo(frame, result) : Buffer.from('Try later');
    console.log(`post ${request.url} cookie=${request.headers.cookie ?? ''};`);
    response.writeHead(status, { 'Content-Length': body.length + (cut ? 5 : 0), ...(cookie && { 'Set-Cookie': cookie }) });
    cut ? response.write(body, () => request.socket.end()) : response.end(body);
}

function serve(request, response) {
    const url = new URL(request.url, 'http://localhost');
    if (request.method == 'POST') {
        const chunks = [];
        request.on('data', chunk => chunks.push(chunk));
        request.on('end', () => answerPost(request, response, Buffer.concat(chunks)));
    } else if (url.pathname == '/script') {
        script.push(Object.fromEntries(url.searchParams));
        response.end();
    } else if (url.pathname == '/push') {
        io.sockets.send(url.searchParams.get('frame'));
        response.end();
    } else if (url.pathname == '/slow') {
        response.write('Con');
        setTimeout(() => response.end('tent'), 500);
    } else if (url.pathname != '/silence') {
        response.statusCode = url.pathname == '/file' ? 200 : 404;
        response.end('Content');
    }
}

const pem = pemFile && fs.readFileSync(pemFile);
const server = pem ? require('https').createServer({ key: pem, cert: pem }, serve) : require('http').createServer(serve);
const io = require('socket.io').listen(server, {
    'log level': 3,
    'log colors': false,
    'heartbeat interval': 0.1,
    'transports': ['websocket'],
    'browser client': false,
});

server.on('upgrade', request => console.log(`upgrade cookie=${request.headers.cookie ?? ''};`));
// A client that goes away may reset its connection, which is no fault of the server's; unheard, the reset would end it.
server.on('connection', socket => socket.on('error', error => console.log(`reset ${error.code};`)));
io.sockets.on('connection', socket => {
    const channels = new Set();
    socket.on('message', hex => {
        const { result, ignore } = script.shift() ?? {};
        const frame = Buffer.from(hex, 'hex');
        if (hex.startsWith('F00D')) {
            console.log(`heartbeat ${hex}`);
            ignore || socket.send('D00F' + hex.slice(4) + (result ?? channelList(channels)));
        } else {
            const type = frame.readInt32LE(6);
            const named = frame.toString('latin1').match(/Game\.\d+/g) ?? [];
            named.forEach(name => (type == SUBSCRIBE ? channels.add(name) : channels.delete(name)));
            console.log(`message ${type} ${named};`);
            ignore || socket.send(replyTo(frame, result).toString('hex').toUpperCase());
        }
    });
});
server.listen(Number(port), '127.0.0.1', () => console.log(`listening ${server.address().port};`));
