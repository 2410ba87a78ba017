-- Rows the tests of database preparation add to a copy of the catalogue
-- image: firmware releases, the physical I/Os of a few card types, the
-- parameters of their I/O types, one value-list parameter and host defaults
-- for the MODBUS and IVC PRO buses. Made for these tests only: the rows the
-- catalogue itself carries in these tables are replaced, so that the tests
-- do not follow every change of the delivered content.
DELETE FROM Firmwares;
DELETE FROM FirmwarePlatformCombinations;
DELETE FROM CardIO;
DELETE FROM IOParameters;
DELETE FROM IOValues;
DELETE FROM HostParam_Bus;
INSERT INTO Firmwares (FirmwareID, Name, Version, ReleaseDate, InternalIOSupport, VirtualIOSupport, ScriptSupport, NewUnitRecom, SAF) VALUES
 (1, 'TavixHost', '4.10', '2020-01-01', 0, 0, 0, 1, 0),
 (2, 'TavixBase', '3.20', '2020-01-01', 1, 1, 1, 1, 0),
 (3, 'TavixRemote', '2.60', '2020-01-01', 1, 1, 1, 1, 1),
 (4, 'TavixDCP', '2.53', '2020-01-01', 1, 0, 0, 1, 0),
 (5, 'TavixDCP', '2.40', '2019-01-01', 1, 0, 0, 0, 0),
 (19, 'W2SHost', '1.00', '2020-01-01', 0, 0, 0, 1, 0);

INSERT INTO FirmwarePlatformCombinations (FirmwareID, PlatformID) VALUES (2, 2), (3, 6), (3, 7), (4, 3), (5, 3);

INSERT INTO CardIO (CardType, CardVersion, IONumber, IOTypeID, IOVersionID, DefaultName, AllowRename, PhysicalIO) VALUES
 ('753', '2', 1, 3, 1, 'Input 1', 1, 1),
 ('753', '2', 2, 3, 1, 'Input 2', 1, 1),
 ('753', '2', 3, 4, 1, 'Output 1', 1, 1),
 ('753', '2', 4, 5, 1, 'Internal', 0, 1),
 ('753', '2', 5, 3, 1, 'Not physical', 1, 0),
 ('782', '0', 1, 1, 1, 'Tank''s level', 1, 1),
 ('782', '0', 2, 1, 1, 'Flow', 1, 1),
 ('742', '0', 1, 1, 1, 'Supply', 0, 1),
 ('742', '0', 2, 3, 1, 'Door', 1, 1),
 ('776', '0', 1, 1, 1, 'Supply', 0, 1),
 ('776', '0', 2, 3, 1, 'Door', 1, 1),
 ('826', '1', 1, 4, 1, 'Relay 1', 1, 1),
 ('826', '1', 2, 4, 1, 'Relay 2', 1, 1),
 ('769', '0', 1, 16, 1, 'Host status', 0, 1),
 ('764', '0', 1, 16, 1, 'Base status', 0, 1);

INSERT INTO IOParameters (IOParamID, IOTypeID, IOVersionID, ParamNameID, DataTypeID, AccessID, StorageID, DefaultValue) VALUES
 (1, 3, 1, 52, 1, 1, 1, '0'),
 (2, 3, 1, 9, 4, 1, 1, '0'),
 (3, 3, 1, 32, 2, 2, 2, 'Rising'),
 (4, 4, 1, 10, 1, 2, 1, '0'),
 (5, 4, 1, 1, 1, 1, 1, '0'),
 (6, 1, 1, 52, 4, 1, 1, '0'),
 (7, 1, 1, 17, 4, 2, 2, '4095'),
 (8, 1, 1, 30, 4, 2, 2, '10'),
 (9, 1, 2, 52, 5, 1, 1, '0'),
 (10, 1, 2, 50, 4, 2, 2, '100'),
 (11, 16, 1, 37, 4, 1, 1, '0');

INSERT INTO IOValues (ParamName, Value, Description, IOValueID, MODBUSOffset, ListOrder, Condition) VALUES
 ('sense', 'Rising', 'Rising edge', 1, 0, 1, NULL),
 ('sense', 'Falling', 'Falling edge', 2, 1, 2, NULL);

INSERT INTO HostParam_Bus (ParamID, BusTypeID, "Default", Comment, Minimum, Maximum, Step) VALUES
 (1, 1, 1, NULL, 1, 247, 1),
 (2, 1, 0, NULL, 0, 247, 1),
 (3, 1, 'RS485', NULL, NULL, NULL, NULL),
 (4, 1, 19200, NULL, NULL, NULL, NULL),
 (5, 1, 'None', NULL, NULL, NULL, NULL),
 (6, 1, 4, NULL, 0, 100, 1),
 (7, 1, 10, NULL, 1, 60, 1),
 (9, 1, 'Yes', NULL, NULL, NULL, NULL),
 (24, 1, 2, NULL, NULL, NULL, NULL),
 (25, 1, 60, NULL, NULL, NULL, NULL),
 (26, 1, 0, NULL, NULL, NULL, NULL),
 (1, 3, 1, NULL, 1, 64, 1),
 (25, 3, 30, NULL, NULL, NULL, NULL);
