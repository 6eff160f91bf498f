"""The protocol handler of vnd.auralis2000: URLs, which the Auralis 2000 menu, toolbar and keys of
Writer dispatch. LibreOffice makes one handler a frame (initialize() names it) and calls it on its
main thread.
"""

import unohelper
from com.sun.star.awt.MessageBoxButtons import BUTTONS_OK
from com.sun.star.awt.MessageBoxType import WARNINGBOX
from com.sun.star.frame import XDispatch, XDispatchProvider
from com.sun.star.lang import XInitialization, XServiceInfo

import auralis2000_writer as writer

IMPLEMENTATION_NAME = "com.corvane.auralis2000.ProtocolHandler"
SERVICE_NAMES = ("com.sun.star.frame.ProtocolHandler",)
PROTOCOL = "vnd.auralis2000:"
TITLE = "Auralis 2000"


class ProtocolHandler(unohelper.Base, XInitialization, XDispatchProvider, XDispatch,
                      XServiceInfo):
    def __init__(self, context):
        self.context = context
        self.frame = None

    def initialize(self, arguments):
        if arguments:
            self.frame = arguments[0]

    def queryDispatch(self, url, target_frame_name, search_flags):
        if url.Protocol == PROTOCOL and url.Path in writer.COMMANDS:
            return self
        return None

    def queryDispatches(self, requests):
        return tuple(self.queryDispatch(request.FeatureURL, request.FrameName,
                                        request.SearchFlags) for request in requests)

    def dispatch(self, url, arguments):
        if self.frame is None or url.Path not in writer.COMMANDS:
            return
        problem = writer.run(url.Path, self.frame.getController())
        if problem:
            self._tell(problem)

    # Every command can always be given, so there is no state to report.
    def addStatusListener(self, listener, url):
        pass

    def removeStatusListener(self, listener, url):
        pass

    def getImplementationName(self):
        return IMPLEMENTATION_NAME

    def supportsService(self, name):
        return name in SERVICE_NAMES

    def getSupportedServiceNames(self):
        return SERVICE_NAMES

    def _tell(self, text):
        """A message box over the frame's window; returns once the typist has closed it."""
        window = self.frame.getContainerWindow()
        box = window.getToolkit().createMessageBox(window, WARNINGBOX, BUTTONS_OK, TITLE, text)
        box.execute()
        box.dispose()


g_ImplementationHelper = unohelper.ImplementationHelper()
g_ImplementationHelper.addImplementation(ProtocolHandler, IMPLEMENTATION_NAME, SERVICE_NAMES)
