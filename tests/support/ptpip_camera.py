#!/usr/bin/python3
"""A camera on loopback that speaks PTP/IP, for the tests of the camera layer over libgphoto2.

    ptpip_camera.py --picture FILE [--preview FILE] [--port N] [--model TEXT] [--eos]

It listens on 127.0.0.1 (port 0: a free one) and prints "ready PORT" once it accepts
connections. Through it libgphoto2's PTP driver runs for real: the handshake on the
command and event connections, the device information, one session at a time, one
storage, the objects the camera "takes" (every picture is the bytes of FILE, a real
JPEG), InitiateCapture with its ObjectAdded and CaptureComplete events, and the
properties battery level, ISO (exposure index) and exposure time.

With --eos the camera is a Canon EOS body as libgphoto2's EOS code knows one: Canon's
vendor extension in its device information, remote and event mode, the EOS event poll
(GetEvent) that carries the properties (ISO, shutter speed, battery, capture destination,
live-view output, available shots) and the new pictures, remote release, the picture
handed over to the host in parts (GetPartialObject, TransferComplete) or kept on the card,
SetDevicePropValueEx, keep-alive, and live-view frames (the JPEG of --preview, or the
picture) while the live-view output includes the host.

The test drives it through standard input, one command a line:
    shutter=MS      the shutter takes MS milliseconds before the picture is announced
    fault=KIND      none | noshot (the capture completes without a picture; an EOS body
                    answers the release "no focus") | busy (captures are answered
                    "device busy") | held (another host holds the camera: the handshake
                    fails) | drop (the connection drops halfway through the next picture's
                    transfer) | silent (requests are read and never answered)
    dropat=N        the connection drops halfway through the transfer of the N-th picture (once)
    down            the camera goes away: connections closed, nothing listens
    up              the camera is back on the same port
    quit            the process ends
It reports on standard output: "ready PORT", "session" when a session opens,
"capture N" for every capture it takes, "dropped" when it dropped a connection,
"keepalive" for every keep-alive an EOS body is sent, "frame" for every live-view frame.
"""

import argparse
import socket
import struct
import sys
import threading
import time

# Packet types
INIT_COMMAND_REQUEST = 1
INIT_COMMAND_ACK = 2
INIT_EVENT_REQUEST = 3
INIT_EVENT_ACK = 4
INIT_FAIL = 5
OPERATION_REQUEST = 6
OPERATION_RESPONSE = 7
EVENT = 8
START_DATA = 9
DATA = 10
END_DATA = 12

# Response codes
RC_OK = 0x2001
RC_GENERAL_ERROR = 0x2002
RC_SESSION_NOT_OPEN = 0x2003
RC_OPERATION_NOT_SUPPORTED = 0x2005
RC_INVALID_OBJECT_HANDLE = 0x2009
RC_DEVICE_PROP_NOT_SUPPORTED = 0x200A
RC_INVALID_STORAGE_ID = 0x2008
RC_DEVICE_BUSY = 0x2019
RC_INVALID_DEVICE_PROP_VALUE = 0x201C
RC_SESSION_ALREADY_OPEN = 0x201E

# Operations
OC_GET_DEVICE_INFO = 0x1001
OC_OPEN_SESSION = 0x1002
OC_CLOSE_SESSION = 0x1003
OC_GET_STORAGE_IDS = 0x1004
OC_GET_STORAGE_INFO = 0x1005
OC_GET_NUM_OBJECTS = 0x1006
OC_GET_OBJECT_HANDLES = 0x1007
OC_GET_OBJECT_INFO = 0x1008
OC_GET_OBJECT = 0x1009
OC_DELETE_OBJECT = 0x100B
OC_INITIATE_CAPTURE = 0x100E
OC_GET_DEVICE_PROP_DESC = 0x1014
OC_GET_DEVICE_PROP_VALUE = 0x1015
OC_SET_DEVICE_PROP_VALUE = 0x1016
OC_GET_PARTIAL_OBJECT = 0x101B

# Canon EOS operations
OC_EOS_GET_STORAGE_IDS = 0x9101
OC_EOS_GET_STORAGE_INFO = 0x9102
OC_EOS_REMOTE_RELEASE = 0x910F
OC_EOS_SET_DEVICE_PROP_VALUE_EX = 0x9110
OC_EOS_SET_REMOTE_MODE = 0x9114
OC_EOS_SET_EVENT_MODE = 0x9115
OC_EOS_GET_EVENT = 0x9116
OC_EOS_TRANSFER_COMPLETE = 0x9117
OC_EOS_PC_HDD_CAPACITY = 0x911A
OC_EOS_SET_UI_LOCK = 0x911B
OC_EOS_RESET_UI_LOCK = 0x911C
OC_EOS_KEEP_DEVICE_ON = 0x911D
OC_EOS_GET_VIEWFINDER_DATA = 0x9153
# Answered "done" and nothing more: mode switches and locks the peer has no use for.
EOS_ACKNOWLEDGED = (OC_EOS_SET_REMOTE_MODE, OC_EOS_SET_EVENT_MODE, OC_EOS_PC_HDD_CAPACITY, OC_EOS_SET_UI_LOCK,
                    OC_EOS_RESET_UI_LOCK)
RC_EOS_NOT_READY = 0xA102  # no live-view frame (yet)

# Canon EOS event records (in GetEvent's data)
EOS_EC_OBJECT_ADDED_EX = 0xC181
EOS_EC_REQUEST_OBJECT_TRANSFER = 0xC186
EOS_EC_PROP_VALUE_CHANGED = 0xC189
EOS_EC_AVAIL_LIST_CHANGED = 0xC18A

# Canon EOS properties
EOS_SHUTTER_SPEED = 0xD102
EOS_ISO_SPEED = 0xD103
EOS_BATTERY_POWER = 0xD111
EOS_AVAILABLE_SHOTS = 0xD11B
EOS_CAPTURE_DESTINATION = 0xD11C
EOS_EVF_OUTPUT_DEVICE = 0xD1B0
EOS_EVF_MODE = 0xD1B1
EOS_DEST_CARD = 1
EOS_DEST_HOST = 4
EOS_EVF_PC = 2

# Events
EC_OBJECT_ADDED = 0x4002
EC_CAPTURE_COMPLETE = 0x400D

# Properties
DPC_BATTERY_LEVEL = 0x5001
DPC_EXPOSURE_TIME = 0x500D
DPC_EXPOSURE_INDEX = 0x500F

STORAGE_ID = 0x00010001
FORMAT_EXIF_JPEG = 0x3801
CHUNK = 64 * 1024


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def u64(v):
    return struct.pack("<Q", v)


def ptp_string(text):
    if not text:
        return b"\x00"
    chars = text + "\x00"
    return bytes([len(chars)]) + chars.encode("utf-16-le")


def u16_array(values):
    return u32(len(values)) + b"".join(u16(v) for v in values)


def u32_array(values):
    return u32(len(values)) + b"".join(u32(v) for v in values)


def packet(kind, payload=b""):
    return u32(8 + len(payload)) + u32(kind) + payload


class Dropped(Exception):
    """The peer ended the connection (or was told to)."""


def read_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise Dropped()
        data += chunk
    return data


def read_packet(sock):
    length, kind = struct.unpack("<II", read_exact(sock, 8))
    if length < 8 or length > 64 * 1024 * 1024:
        raise Dropped()
    return kind, read_exact(sock, length - 8)


class Property:
    def __init__(self, code, fmt, datatype, value, enum=None, rng=None, writable=True):
        self.code, self.fmt, self.datatype = code, fmt, datatype
        self.value, self.enum, self.range, self.writable = value, enum, rng, writable

    def pack(self, v):
        return struct.pack("<" + self.fmt, v)

    def desc(self):
        out = u16(self.code) + u16(self.datatype) + bytes([1 if self.writable else 0])
        out += self.pack(self.value) + self.pack(self.value)
        if self.enum is not None:
            out += b"\x02" + u16(len(self.enum)) + b"".join(self.pack(v) for v in self.enum)
        elif self.range is not None:
            out += b"\x01" + b"".join(self.pack(v) for v in self.range)
        else:
            out += b"\x00"
        return out

    def accepts(self, v):
        if self.enum is not None:
            return v in self.enum
        if self.range is not None:
            return self.range[0] <= v <= self.range[1]
        return True


# Exposure times in tenths of a millisecond, as PTP counts them.
EXPOSURE_TIMES = [300000, 150000, 80000, 40000, 20000, 10000, 5000, 2500, 1250, 666, 333, 166, 80, 40, 20, 10, 5, 2]
ISO_SPEEDS = [100, 200, 400, 800, 1600, 3200, 6400]
# Canon's codes: ISO 100 ... 6400, and 30" ... 1/8000 s in whole stops.
EOS_ISO_SPEEDS = [0x48, 0x50, 0x58, 0x60, 0x68, 0x70, 0x78]
EOS_SHUTTER_SPEEDS = list(range(0x10, 0xA1, 8))


class EosProperty:
    """A property of an EOS body: a value (and the values offered) told by event records."""

    def __init__(self, code, value, offered=None, writable=True):
        self.code, self.value, self.offered, self.writable = code, value, offered, writable

    def records(self):
        out = u32(16) + u32(EOS_EC_PROP_VALUE_CHANGED) + u32(self.code) + u32(self.value)
        if self.offered is not None:
            out += (u32(20 + 4 * len(self.offered)) + u32(EOS_EC_AVAIL_LIST_CHANGED) + u32(self.code) + u32(3)
                    + u32(len(self.offered)) + b"".join(u32(v) for v in self.offered))
        return out


class Camera:
    def __init__(self, picture, model, eos=False, preview=None):
        self.picture = picture
        self.preview = preview or picture
        self.model = model
        self.eos = eos
        self.pending = b""  # EOS event records not yet fetched by GetEvent
        self.eos_props = {
            EOS_ISO_SPEED: EosProperty(EOS_ISO_SPEED, 0x48, EOS_ISO_SPEEDS),
            EOS_SHUTTER_SPEED: EosProperty(EOS_SHUTTER_SPEED, 0x68, EOS_SHUTTER_SPEEDS),
            EOS_BATTERY_POWER: EosProperty(EOS_BATTERY_POWER, 4, writable=False),  # 75 %
            EOS_AVAILABLE_SHOTS: EosProperty(EOS_AVAILABLE_SHOTS, 999, writable=False),
            EOS_CAPTURE_DESTINATION: EosProperty(EOS_CAPTURE_DESTINATION, EOS_DEST_CARD,
                                                 [EOS_DEST_CARD, EOS_DEST_HOST]),
            EOS_EVF_OUTPUT_DEVICE: EosProperty(EOS_EVF_OUTPUT_DEVICE, 1),
            EOS_EVF_MODE: EosProperty(EOS_EVF_MODE, 0, [0, 1]),
        }
        self.lock = threading.Lock()
        self.shutter_ms = 0
        self.fault = "none"
        self.drop_at = 0  # the picture (its handle) whose transfer drops the connection
        self.objects = {}  # handle -> (name, bytes)
        self.next_handle = 1
        self.captures = 0
        self.events = None  # the event connection of the current host
        self.command = None
        self.session = 0
        self.props = {
            DPC_BATTERY_LEVEL: Property(DPC_BATTERY_LEVEL, "B", 0x0002, 80, rng=(0, 100, 1), writable=False),
            DPC_EXPOSURE_INDEX: Property(DPC_EXPOSURE_INDEX, "H", 0x0004, 100, enum=ISO_SPEEDS),
            DPC_EXPOSURE_TIME: Property(DPC_EXPOSURE_TIME, "I", 0x0006, 166, enum=EXPOSURE_TIMES),
        }

    # ---- datasets ----

    def device_info(self):
        if self.eos:
            return self.eos_device_info()
        operations = [OC_GET_DEVICE_INFO, OC_OPEN_SESSION, OC_CLOSE_SESSION, OC_GET_STORAGE_IDS, OC_GET_STORAGE_INFO,
                      OC_GET_NUM_OBJECTS, OC_GET_OBJECT_HANDLES, OC_GET_OBJECT_INFO, OC_GET_OBJECT,
                      OC_DELETE_OBJECT, OC_INITIATE_CAPTURE, OC_GET_DEVICE_PROP_DESC, OC_GET_DEVICE_PROP_VALUE,
                      OC_SET_DEVICE_PROP_VALUE]
        return (u16(100) + u32(0) + u16(0) + ptp_string("") + u16(0) + u16_array(operations)
                + u16_array([EC_OBJECT_ADDED, EC_CAPTURE_COMPLETE]) + u16_array(sorted(self.props))
                + u16_array([FORMAT_EXIF_JPEG]) + u16_array([FORMAT_EXIF_JPEG]) + ptp_string("Velano")
                + ptp_string(self.model) + ptp_string("1.0") + ptp_string("0001"))

    def eos_device_info(self):
        operations = [OC_GET_DEVICE_INFO, OC_OPEN_SESSION, OC_CLOSE_SESSION, OC_GET_STORAGE_IDS, OC_GET_STORAGE_INFO,
                      OC_GET_NUM_OBJECTS, OC_GET_OBJECT_HANDLES, OC_GET_OBJECT_INFO, OC_GET_OBJECT,
                      OC_DELETE_OBJECT, OC_GET_PARTIAL_OBJECT, OC_EOS_GET_STORAGE_IDS, OC_EOS_GET_STORAGE_INFO,
                      OC_EOS_REMOTE_RELEASE, OC_EOS_SET_DEVICE_PROP_VALUE_EX, OC_EOS_GET_EVENT,
                      OC_EOS_TRANSFER_COMPLETE, OC_EOS_KEEP_DEVICE_ON, OC_EOS_GET_VIEWFINDER_DATA]
        operations += EOS_ACKNOWLEDGED
        return (u16(100) + u32(0x0000000B) + u16(100) + ptp_string("") + u16(0) + u16_array(sorted(operations))
                + u16_array([EC_OBJECT_ADDED]) + u16_array([]) + u16_array([FORMAT_EXIF_JPEG])
                + u16_array([FORMAT_EXIF_JPEG]) + ptp_string("Canon Inc.") + ptp_string(self.model)
                + ptp_string("3-1.2.3") + ptp_string("0001"))

    def tell_all_eos_properties(self):
        self.pending += b"".join(prop.records() for prop in self.eos_props.values())

    def eos_events(self):
        data, self.pending = self.pending + u32(8) + u32(0), b""
        return data

    def set_eos_property(self, data):
        if len(data) < 12:
            return RC_INVALID_DEVICE_PROP_VALUE
        code, value = struct.unpack("<II", data[4:12])
        prop = self.eos_props.get(code)
        if prop is None:
            return RC_DEVICE_PROP_NOT_SUPPORTED
        # A 16-bit property arrives in the low half of the word.
        if not prop.writable or (prop.offered is not None and value not in prop.offered):
            return RC_INVALID_DEVICE_PROP_VALUE
        prop.value = value
        self.pending += prop.records()[:16]
        return RC_OK

    def viewfinder_frame(self):
        if not self.eos_props[EOS_EVF_OUTPUT_DEVICE].value & EOS_EVF_PC:
            return None
        say("frame")
        return u32(8 + len(self.preview)) + u32(1) + self.preview

    def storage_info(self):
        return (u16(0x0004) + u16(0x0002) + u16(0x0000) + u64(32 << 30) + u64(16 << 30) + u32(0xFFFFFFFF)
                + ptp_string("SD") + ptp_string("VELANO"))

    def object_info(self, handle):
        name, data = self.objects[handle]
        return (u32(STORAGE_ID) + u16(FORMAT_EXIF_JPEG) + u16(0) + u32(len(data)) + u16(0) + u32(0) + u32(0)
                + u32(0) + u32(0) + u32(0) + u32(0) + u32(0) + u16(0) + u32(0) + u32(0) + ptp_string(name)
                + ptp_string("20260101T120000") + ptp_string("20260101T120000") + ptp_string(""))

    # ---- operations ----

    def handle(self, code, transid, params, data_in):
        """Returns (response code, data to send or None, response parameters)."""
        if code == OC_GET_DEVICE_INFO:
            return RC_OK, self.device_info(), []
        if code == OC_OPEN_SESSION:
            if self.session:
                return RC_SESSION_ALREADY_OPEN, None, [self.session]
            self.session = params[0] if params else 1
            self.pending = b""
            if self.eos:  # a host's first event poll gets every property
                self.tell_all_eos_properties()
            say("session")
            return RC_OK, None, []
        if not self.session:
            return RC_SESSION_NOT_OPEN, None, []
        if code == OC_CLOSE_SESSION:
            self.session = 0
            return RC_OK, None, []
        if code == OC_GET_STORAGE_IDS:
            return RC_OK, u32_array([STORAGE_ID]), []
        if code == OC_GET_STORAGE_INFO:
            if params and params[0] != STORAGE_ID:
                return RC_INVALID_STORAGE_ID, None, []
            return RC_OK, self.storage_info(), []
        if code in (OC_GET_OBJECT_HANDLES, OC_GET_NUM_OBJECTS):
            parent = params[2] if len(params) > 2 else 0
            handles = sorted(self.objects) if parent in (0, 0xFFFFFFFF) else []
            if code == OC_GET_NUM_OBJECTS:
                return RC_OK, None, [len(handles)]
            return RC_OK, u32_array(handles), []
        if code == OC_GET_OBJECT_INFO:
            if not params or params[0] not in self.objects:
                return RC_INVALID_OBJECT_HANDLE, None, []
            return RC_OK, self.object_info(params[0]), []
        if code == OC_GET_OBJECT:
            if not params or params[0] not in self.objects:
                return RC_INVALID_OBJECT_HANDLE, None, []
            return RC_OK, self.objects[params[0]][1], []
        if code == OC_DELETE_OBJECT:
            if not params or params[0] not in self.objects:
                return RC_INVALID_OBJECT_HANDLE, None, []
            del self.objects[params[0]]
            return RC_OK, None, []
        if self.eos:
            answer = self.handle_eos(code, transid, params, data_in)
            if answer is not None:
                return answer
        if code == OC_GET_DEVICE_PROP_DESC:
            prop = self.props.get(params[0] if params else 0)
            return (RC_OK, prop.desc(), []) if prop else (RC_DEVICE_PROP_NOT_SUPPORTED, None, [])
        if code == OC_GET_DEVICE_PROP_VALUE:
            prop = self.props.get(params[0] if params else 0)
            return (RC_OK, prop.pack(prop.value), []) if prop else (RC_DEVICE_PROP_NOT_SUPPORTED, None, [])
        if code == OC_SET_DEVICE_PROP_VALUE:
            prop = self.props.get(params[0] if params else 0)
            if not prop:
                return RC_DEVICE_PROP_NOT_SUPPORTED, None, []
            size = struct.calcsize("<" + prop.fmt)
            if not prop.writable or len(data_in) < size:
                return RC_INVALID_DEVICE_PROP_VALUE, None, []
            value = struct.unpack("<" + prop.fmt, data_in[:size])[0]
            if not prop.accepts(value):
                return RC_INVALID_DEVICE_PROP_VALUE, None, []
            prop.value = value
            return RC_OK, None, []
        if code == OC_INITIATE_CAPTURE:
            if self.fault == "busy":
                return RC_DEVICE_BUSY, None, []
            self.captures += 1
            say("capture %d" % self.captures)
            threading.Thread(target=self.expose, args=(transid, self.events), daemon=True).start()
            return RC_OK, None, []
        return RC_OPERATION_NOT_SUPPORTED, None, []

    def handle_eos(self, code, transid, params, data_in):
        """The EOS operations; None for the ones a plain PTP camera answers too."""
        if code in EOS_ACKNOWLEDGED:
            return RC_OK, None, []
        if code == OC_EOS_KEEP_DEVICE_ON:
            say("keepalive")
            return RC_OK, None, []
        if code == OC_EOS_GET_EVENT:
            return RC_OK, self.eos_events(), []
        if code == OC_EOS_SET_DEVICE_PROP_VALUE_EX:
            return self.set_eos_property(data_in), None, []
        if code == OC_EOS_GET_STORAGE_IDS:
            return RC_OK, u32_array([STORAGE_ID]), []
        if code == OC_EOS_GET_STORAGE_INFO:
            return RC_OK, self.storage_info(), []
        if code == OC_GET_PARTIAL_OBJECT:
            handle, offset, size = (params + [0, 0, 0])[:3]
            if handle not in self.objects:
                return RC_INVALID_OBJECT_HANDLE, None, []
            part = self.objects[handle][1][offset:offset + size]
            return RC_OK, part, [len(part)]
        if code == OC_EOS_TRANSFER_COMPLETE:
            self.objects.pop(params[0] if params else 0, None)
            return RC_OK, None, []
        if code == OC_EOS_GET_VIEWFINDER_DATA:
            frame = self.viewfinder_frame()
            return (RC_OK, frame, []) if frame is not None else (RC_EOS_NOT_READY, None, [])
        if code == OC_EOS_REMOTE_RELEASE:
            if self.fault == "busy":
                return RC_DEVICE_BUSY, None, []
            self.captures += 1
            say("capture %d" % self.captures)
            if self.fault == "noshot":  # the body does not release: "no focus"
                return RC_OK, None, [1]
            threading.Thread(target=self.expose_eos, args=(self.command,), daemon=True).start()
            return RC_OK, None, [0]
        return None

    def expose_eos(self, command):
        time.sleep(self.shutter_ms / 1000.0)
        with self.lock:
            if command is not self.command:
                return
            handle = self.next_handle
            self.next_handle += 1
            name = "IMG_%04d.JPG" % handle
            self.objects[handle] = (name, self.picture)
            size = len(self.picture)
            if self.eos_props[EOS_CAPTURE_DESTINATION].value == EOS_DEST_HOST:
                body = u32(handle) + u32(FORMAT_EXIF_JPEG) + u32(0) + u32(size) + u32(0) + name.encode() + b"\x00"
                self.pending += u32(8 + len(body)) + u32(EOS_EC_REQUEST_OBJECT_TRANSFER) + body
            else:
                body = (u32(handle) + u32(STORAGE_ID) + u32(FORMAT_EXIF_JPEG) + u32(0) + u32(0) + u32(size)
                        + u32(0) + u32(0) + name.encode() + b"\x00")
                self.pending += u32(8 + len(body)) + u32(EOS_EC_OBJECT_ADDED_EX) + body

    def expose(self, transid, events):
        time.sleep(self.shutter_ms / 1000.0)
        with self.lock:
            if events is not self.events:
                return
            if self.fault == "noshot":  # the capture ends without a picture
                send_event(events, EC_CAPTURE_COMPLETE, transid, [])
                return
            handle = self.next_handle
            self.next_handle += 1
            self.objects[handle] = ("IMG_%04d.JPG" % handle, self.picture)
        send_event(events, EC_OBJECT_ADDED, 0, [handle])
        send_event(events, EC_CAPTURE_COMPLETE, transid, [])


def send_event(sock, code, transid, params):
    if sock is None:
        return
    try:
        sock.sendall(packet(EVENT, u16(code) + u32(transid) + b"".join(u32(p) for p in params)))
    except OSError:
        pass


_out_lock = threading.Lock()


def say(line):
    with _out_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def close_quietly(sock):
    if sock is None:
        return
    try:
        sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    sock.close()


class Peer:
    def __init__(self, camera, port):
        self.camera = camera
        self.port = port
        self.listener = None
        self.connections = set()
        self.lock = threading.Lock()

    def up(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", self.port))
        listener.listen(8)
        self.port = listener.getsockname()[1]
        self.listener = listener
        threading.Thread(target=self.accept, args=(listener,), daemon=True).start()

    def down(self):
        listener, self.listener = self.listener, None
        close_quietly(listener)
        self.drop_all()

    def drop_all(self):
        with self.lock:
            connections, self.connections = self.connections, set()
        for sock in connections:
            close_quietly(sock)
        with self.camera.lock:
            self.camera.events = None
            self.camera.command = None
            self.camera.session = 0

    def accept(self, listener):
        while True:
            try:
                sock, _ = listener.accept()
            except OSError:
                return
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self.lock:
                self.connections.add(sock)
            threading.Thread(target=self.serve, args=(sock,), daemon=True).start()

    def serve(self, sock):
        try:
            kind, payload = read_packet(sock)
            if kind == INIT_COMMAND_REQUEST:
                self.command_connection(sock)
            elif kind == INIT_EVENT_REQUEST:
                with self.camera.lock:
                    self.camera.events = sock
                sock.sendall(packet(INIT_EVENT_ACK))
                while True:  # the host sends nothing more here; wait for the end
                    read_packet(sock)
        except (Dropped, OSError):
            pass
        finally:
            with self.lock:
                self.connections.discard(sock)
            close_quietly(sock)
            with self.camera.lock:
                if self.camera.command is sock:
                    self.camera.command = None
                    self.camera.session = 0
                if self.camera.events is sock:
                    self.camera.events = None

    def command_connection(self, sock):
        camera = self.camera
        if camera.fault == "held":
            sock.sendall(packet(INIT_FAIL, u32(0x0000000F)))
            return
        # A new host takes over from one that went away without saying so.
        with camera.lock:
            old = camera.command
            camera.command = sock
            camera.session = 0
        if old is not None:
            close_quietly(old)
        name = (camera.model + "\x00").encode("utf-16-le")
        sock.sendall(packet(INIT_COMMAND_ACK, u32(1) + bytes(range(16)) + name + u16(0) + u16(1)))
        while True:
            kind, payload = read_packet(sock)
            if kind != OPERATION_REQUEST:
                continue
            dataphase, code, transid = struct.unpack("<IHI", payload[:10])
            params = list(struct.unpack("<%dI" % ((len(payload) - 10) // 4), payload[10:10 + (len(payload) - 10) // 4 * 4]))
            data_in = b""
            if dataphase == 2:  # the host sends data
                data_in = self.read_data(sock)
            if camera.fault == "silent":
                continue
            with camera.lock:
                rc, data, rparams = camera.handle(code, transid, params, data_in)
            if data is not None:
                transfer = code in (OC_GET_OBJECT, OC_GET_PARTIAL_OBJECT)
                drop_here = transfer and params and params[0] == camera.drop_at
                if drop_here:
                    camera.drop_at = 0
                self.send_data(sock, transid, data, drop=transfer and (camera.fault == "drop" or drop_here))
            sock.sendall(packet(OPERATION_RESPONSE, u16(rc) + u32(transid) + b"".join(u32(p) for p in rparams)))

    def read_data(self, sock):
        data = b""
        while True:
            kind, payload = read_packet(sock)
            if kind == START_DATA:
                continue
            if kind in (DATA, END_DATA):
                data += payload[4:]
                if kind == END_DATA:
                    return data

    def send_data(self, sock, transid, data, drop=False):
        sock.sendall(packet(START_DATA, u32(transid) + u64(len(data))))
        if drop:
            sock.sendall(packet(DATA, u32(transid) + data[:max(1, len(data) // 2)]))
            self.camera.fault = "none"
            say("dropped")
            self.drop_all()
            raise Dropped()
        offset = 0
        while len(data) - offset > CHUNK:
            sock.sendall(packet(DATA, u32(transid) + data[offset:offset + CHUNK]))
            offset += CHUNK
        sock.sendall(packet(END_DATA, u32(transid) + data[offset:]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--picture", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--preview")
    parser.add_argument("--model")
    parser.add_argument("--eos", action="store_true")
    args = parser.parse_args()
    with open(args.picture, "rb") as f:
        picture = f.read()
    preview = None
    if args.preview:
        with open(args.preview, "rb") as f:
            preview = f.read()
    model = args.model or ("Canon EOS 5D Mark III" if args.eos else "Velano PTP/IP Camera")
    camera = Camera(picture, model, eos=args.eos, preview=preview)
    peer = Peer(camera, args.port)
    peer.up()
    say("ready %d" % peer.port)
    for line in sys.stdin:
        command = line.strip()
        with camera.lock:
            if command.startswith("shutter="):
                camera.shutter_ms = int(command[8:])
            elif command.startswith("fault="):
                camera.fault = command[6:]
            elif command.startswith("dropat="):
                camera.drop_at = int(command[7:])
        if command == "down":
            peer.down()
        elif command == "up":
            peer.up()
        elif command == "quit":
            break
    peer.down()


if __name__ == "__main__":
    main()
