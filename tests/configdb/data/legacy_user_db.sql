-- A user database as an older program left it (version 1.04), made by hand
-- for the preparation and upgrade tests: tables without the columns later
-- versions added, the old calibration parameter names, the old single
-- DirectMap table, a parallel-controller system with playback, a unit that
-- is its own parent, two base units in one system, a card with a negative
-- number, a relay card of version 0 and a system name with quotes.
CREATE TABLE DBHistory (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SysDBVersion CHAR(10), LastModifyTime DateTime);
INSERT INTO DBHistory (SysDBVersion, LastModifyTime) VALUES ('1.02', '2009-03-01 10:00:00'), ('1.04', '2010-06-01 10:00:00');

CREATE TABLE Systems (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SystemID INTEGER, SystemName CHAR(20), BusType CHAR(20), Description CHAR(50), Playback BOOL);
INSERT INTO Systems (SystemID, SystemName, BusType, Description, Playback) VALUES
 (1, 'North Field', 'MODBUS', 'Active', 0),
 (2, 'Pump House', 'Parallel Controller', NULL, 1),
 (3, 'O''Brien''s "East" site with a rather long name that goes on and on', 'IVC PRO', NULL, 0);

CREATE TABLE Host (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SystemID INTEGER, HostID INTEGER, ESN CHAR(16), BusType CHAR(10), BusID INTEGER, SecondID INTEGER, Interface CHAR(10), Speed INTEGER, Parity CHAR(5), TxDelay INTEGER, ErrorTimeOut INTEGER, ErrorsReportID INTEGER, ReverseBitOrder BOOL, RefreshRemotes INTEGER, DoutDelay INTEGER, HiResBattery BOOL, DisableTotaliserLogging BOOL, DisableEventLogging BOOL, Active Bool);
INSERT INTO Host (SystemID, HostID, ESN, BusType, BusID, Interface, Speed, Parity) VALUES
 (1, 1, '7690000000000001', 'MODBUS', 3, 'RS232', 9600, 'Even'),
 (3, 2, NULL, 'IVC PRO', 1, NULL, NULL, NULL);

CREATE TABLE BaseUnit (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, UnitID INTEGER, SystemID INTEGER, UnitType CHAR(20), ESN CHAR(20), Description CHAR(50), Version CHAR(10), ParentID INTEGER, RouteGroupNum INTEGER, IsBase BOOL, CanBeSAF BOOL);
INSERT INTO BaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, ParentID, RouteGroupNum, IsBase, CanBeSAF) VALUES
 (1, 1, '742', '7421000000000001', 'Base', '0', NULL, NULL, 1, 0),
 (4, 1, '742', '7421000000000004', 'Second base', '0', NULL, NULL, 1, 0),
 (2, 1, '742', '7421000000000002', 'Tank farm', '0', NULL, 5, 0, 1),
 (3, 1, '742', '7421000000000003', 'Well', '0', 3, NULL, 0, 0),
 (5, 2, '742', '7421000000000005', 'Base', '0', NULL, NULL, 1, 0),
 (6, 2, '742', '7421000000000006', 'Pump', '0', NULL, NULL, 0, 1),
 (7, 3, '742', '7421000000000007', 'Logger', '0', NULL, NULL, 0, 0);

CREATE TABLE Cards (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, CardID INTEGER, UnitID INTEGER, CardNumber INTEGER, CardType CHAR(20), Description CHAR(50), Version CHAR(10));
INSERT INTO Cards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES
 (1, 1, 1, '764', 'Radio base gateway', '0'),
 (2, 2, 1, '753', 'Radio remote with IO', '2'),
 (3, 2, 2, '782', '2 x AI', '0'),
 (4, 3, 1, '753', 'Radio remote with IO', '2'),
 (5, 3, 2, '826', '2 x Relay DO', '0'),
 (6, 4, 1, '764', 'Radio base gateway', '0'),
 (7, 5, 1, '764', 'Radio base gateway', '0'),
 (8, 6, 1, '753', 'Radio remote with IO', '2'),
 (9, 7, 1, '776', 'Radio data acquisition', '0'),
 (10, 3, -1, '785', 'Removed card', '0');

CREATE TABLE IOs (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, IOID INTEGER, CardID INTEGER, UnitID INTEGER, IONumber INTEGER, IOName CHAR(20), IOType CHAR(20), Description CHAR(50), Version CHAR(10), AllowRename BOOL);
INSERT INTO IOs (IOID, CardID, UnitID, IONumber, IOName, IOType, Version, AllowRename) VALUES
 (1, 2, 2, 1, 'Input 1', 'DI', '0', 1),
 (2, 2, 2, 2, 'Input 2', 'DI', '0', 1),
 (3, 2, 2, 3, 'Output 1', 'DO', '0', 1),
 (4, 3, 2, 1, 'Level', 'AI', '7', 1),
 (5, 3, 2, 2, 'Flow', 'AI', '7', 1),
 (6, 4, 3, 1, 'Input 1', 'DI', '0', 1),
 (7, 5, 3, 1, 'Relay 1', 'DO', '0', 1),
 (8, 5, 3, 2, 'Relay 2', 'DO', '0', 1),
 (9, 10, 3, 1, 'Gone 1', 'DI', '0', 1),
 (10, 8, 6, 1, 'Pump run', 'DI', '0', 1),
 (11, 8, 6, 3, 'Pump start', 'DO', '0', 1),
 (12, 0, 7, 1, 'Supply', 'AI', '0', 0);

CREATE TABLE IOParams (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, IOParamID INTEGER, IOID INTEGER, ParamName CHAR(20), DataType CHAR(10), Access CHAR(10), Storage CHAR(10), Value CHAR(20), Description CHAR(50), TargetIOID INTEGER, TargetIOParam CHAR(20));
INSERT INTO IOParams (IOParamID, IOID, ParamName, DataType, Access, Storage, Value) VALUES
 (30, 1, 'value', 'bit', 'R', 'RAM', '0'),
 (31, 1, 'count', 'u16', 'R', 'RAM', '010'),
 (32, 1, 'sense', 'u8', 'W', 'EE', 'Rising'),
 (33, 2, 'value', 'bit', 'R', 'RAM', NULL),
 (34, 3, 'desired', 'bit', 'W', 'RAM', '0'),
 (35, 3, 'actual', 'bit', 'R', 'RAM', '0'),
 (36, 4, 'value', 'u16', 'R', 'RAM', '0'),
 (37, 4, 'calib_m', 's16', 'W', 'EE', '100'),
 (38, 4, 'calib_c', 's16', 'W', 'EE', '0'),
 (39, 5, 'value', 'u16', 'R', 'RAM', '0'),
 (40, 5, 'calib_m', 's16', 'W', 'EE', '2.5'),
 (41, 5, 'threshold', 'u16', 'W', 'EE', 'abc'),
 (42, 6, 'value', 'bit', 'R', 'RAM', '0'),
 (43, 7, 'desired', 'bit', 'W', 'RAM', '0'),
 (44, 8, 'desired', 'bit', 'W', 'RAM', '0'),
 (45, 9, 'value', 'bit', 'R', 'RAM', '0'),
 (46, 10, 'value', 'bit', 'R', 'RAM', '0'),
 (47, 11, 'desired', 'bit', 'W', 'RAM', '0'),
 (48, 12, 'value', 'u16', 'R', 'RAM', '0'),
 (49, 12, 'voltage', 'u16', 'W', 'EE', '12'),
 (50, 12, 'ZerulTable', 'bit', 'W', 'EE', NULL),
 (51, 7, 'sample_rate', 'u16', 'W', 'EE', '0000042');

CREATE TABLE MODBUSMap (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, IOParamID INTEGER, Access CHAR(1), ADDR INTEGER);
INSERT INTO MODBUSMap (IOParamID, Access, ADDR) VALUES (30, NULL, 10001), (34, 'W', 1), (37, 'W', 40001), (46, 'R', 10002);

CREATE TABLE DirectMap (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, FromIOParamID INTEGER, ToIOParamID INTEGER);
INSERT INTO DirectMap (FromIOParamID, ToIOParamID) VALUES (30, 34), (42, 43), (46, 47);

CREATE TABLE RouteCycles (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SystemID INTEGER, Cycle INTEGER);
INSERT INTO RouteCycles (SystemID, Cycle) VALUES (1, 60);

CREATE TABLE Playback (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, IOID INTEGER, Addr INTEGER);
INSERT INTO Playback (IOID, Addr) VALUES (10, 1), (11, 2), (1, 3);

CREATE TABLE RadioSetting (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SystemID INTEGER, Region CHAR(20), Frequency INTEGER, BandWidth CHAR(10), Offset CHAR(10), Power CHAR(10), NetworkID INTEGER);
INSERT INTO RadioSetting (SystemID, Region, Frequency, Power) VALUES (1, 'EU', 869, '27');
